#pragma once
#include "controller/KeptRecipients.h"

#include <functional>
#include <string>
#include <vector>

class VZelXmlNode;

// A caption text: (key of section "Texts", UTF-8 default) -> text in the user-interface code page.
using TCaptionText = std::function<std::string(const std::string& key, const char* defaultUtf8)>;

// What an import or a transfer could not carry, as the user knows it. `paths` name elements of the
// document `source` as it came ("configuration/AnalogInputs/AnalogInput[name=1]/Name"); only what
// differs from the source type's new configuration `defaults` (none: everything) is kept, gathered
// by the input, output, event or setting it belongs to and named by the source's captions, each
// once: "Analog input BAT: name, actions", "Output 6", "Alive period". A path may say what of it is
// left: "<user>|<an item's path>" a user's right to that item, told by the user ("Rights of user
// Jan: Analog input BAT, Output 6"); "<an item's setting>|<reason>" the setting, told by the reason;
// "<an older file's setting>|SpecialEvents/<event>" the event it belongs to.
// The name the source type's page gives an item its file names only by number ("X9"), and the caption
// of a numbered event ("Event" and its file id); empty where the number is the page's name.
using TPageName = std::function<std::string(const std::string& element, int name)>;
std::vector<std::string> NotCarriedLines(const VZelXmlNode& source, const VZelXmlNode* defaults,
                                         const std::vector<std::string>& paths, const TCaptionText& text,
                                         const TPageName& pageName = {});

// A user as the user tree and the pickers show one: the name, else the phone, else the place; a name
// another user of the table shares is told with the phone ("Jan (+420601222000)"), and a name and
// phone another shares with the place too ("Jan (+420601222000) [U1]").
// The A series' table holds a user's texts in attributes, the analog units' ("GlobalUserList") in elements.
std::string NotCarriedUserCaption(const VZelXmlNode& user);
// A user's text ("name", "phone") as the table's file gives it, decoded.
std::u16string UserTableText(const VZelXmlNode& user, const char* name);

// A user's call-pulse output as a file gives it ("$05"), as the user tree shows it: "pulse on call DOut 6".
std::string NotCarriedCallPulse(const std::string& given, const TCaptionText& text);

// The users an import dropped from the actions and lists the file did not give, one line a user
// naming where they were: "Actions for user Jan: Event: battery low, Digital input DIn1".
std::vector<std::string> DroppedRecipientLines(const std::vector<TDroppedRecipient>& dropped, const TCaptionText& text,
                                               const TPageName& pageName = {});

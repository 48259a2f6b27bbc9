#pragma once
#include "reports/ReportItems.h"

#include <string>

class TReportPage;
class VZelXmlNode;

// The sections the device reports share. The page skeleton (head, title, configuration details,
// footer) is the same for every report; the error page comes in the form of the newer device
// reports and in that of the older units' reports.

// Page skeleton.
void WriteHead(TReportPage& page);
// The B5 devices' head: the style element typed, "h3" in the headings' colour.
void WriteHeadB5(TReportPage& page);
void WriteTitle(TReportPage& page);
// The head (the B5 devices' with b5Head), the main caption and the configuration details.
void WriteOpening(TReportPage& page, bool b5Head = false);
void WriteAbout(TReportPage& page);
void WriteFooter(TReportPage& page);
// The page that replaces a report. Empties the lines first.
void WriteErrorPage(TReportPage& page);
void WriteUnitErrorPage(TReportPage& page);

// Sections of the newer device reports.
void WriteGeneral(TReportPage& page);
void WriteEvents(TReportPage& page);
void WriteUserList(TReportPage& page);
// shortNames: an output is labelled by its "x-name" (its "name" without one).
void WriteDigitalOutputs(TReportPage& page, bool shortNames = false);
void WriteAnalogOutputs(TReportPage& page);
// One numbered event's item table: its number (the "id" less one), the enabled row, its action rows.
void WriteNumberedEventItem(TReportPage& page, VZelXmlNode& event);
// greyNoCommands: the "none" of an empty command list in grey.
void WriteAdvanced(TReportPage& page, bool greyNoCommands = true);

// Action-list rows: the enabled row, one row per SMS, DTMF or DOMINO action, or the no-actions row.
void WriteInputActions(TReportPage& page, VZelXmlNode* list);
void WriteZoneActions(TReportPage& page, VZelXmlNode* list);
void WriteEventActions(TReportPage& page, VZelXmlNode* list, const std::string& label);
// Only the action rows of list, each led by `leading` gaps (`firstLeading` for the first row);
// the no-actions row (with `firstLeading` gaps) when there is none. enabled picks the classes.
void WriteActionRows(TReportPage& page, VZelXmlNode* list, bool enabled, int firstLeading, int leading);

// The users of a subset element: names joined by "; ", the grey empty text for a user without a
// name, the grey no-items text without users. A missing element fails the generation.
std::string UserSubsetText(TReportPage& page, VZelXmlNode* node, const std::string& path);
// The level of a zone transition, upward (level + hysteresis) or downward, with decimals and postfix.
std::string LevelText(VZelXmlNode* transition, bool upward, int decimals, const std::string& postfix);
// "h:m:s", or "m:s" when the hours are empty or 0; empty without an element.
std::string DelayText(VZelXmlNode* delay);

// Blocks of the older units' reports.
// A row whose classes follow a flag: active or "_inactive"; led by `gaps` spacer cells.
void WriteConditionalRow(TReportPage& page, const std::string& key, const std::string& value, bool active,
                         int gaps = 0);
// The phone book below listPath, one item table per child named itemName (the no-items block
// without one); sendEvents: with the send-events row; group: the group cell (the "name" attribute
// without it).
void WritePhoneBook(TReportPage& page, const std::string& listPath, const std::string& itemName,
                    bool sendEvents = true, const reportitems::TGroupText& group = {});

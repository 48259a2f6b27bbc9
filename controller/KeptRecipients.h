#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class VZelXmlNode;

// An import lays a file's values over the configuration held. The actions and user lists the file
// does not give stay, and they name their users by number in the user table, which the file's table
// replaces: a number may then mean someone else. Before the merge every such reference is marked and
// the table held is kept; after it each marked reference goes to the user of the same name and phone
// in the table now held, or is dropped.
struct TKeptUsers {
  struct User {
    std::u16string name, phone;
    std::string caption;  // as the user tree shows the user, in the interface's code page
  };
  std::vector<User> users;  // by place in the table
  std::map<int64_t, int> placeOf;  // the place each id (a reference's number) names
  bool marked = false;      // the document has a user table, so its references were marked
};

// A reference dropped: the user as the table held them, and the input, output, event or user list
// of the configuration (configuration/<list>/<item>) whose action or list named them.
struct TDroppedRecipient {
  std::string user;
  const VZelXmlNode* item = nullptr;
};

// Clears an element of the configuration held that an import replaces with what it converts from an
// older file (its user lists, its events' actions), as XmlNode::Clear(false) does, but keeps the marked
// references it held apart, so that the recipients the replacement drops are named.
void ClearKeepingKeptRecipients(VZelXmlNode& element);

// Marks the references of the document (rooted at "EEPROMmap") and keeps its user table.
TKeptUsers MarkKeptRecipients(VZelXmlNode& root);
// Puts each marked reference to the user of the same name and phone (the same number first), or
// drops it; gives those dropped. The references the file gave are its own and stay as given. One an
// element's replacement kept apart (ClearKeepingKeptRecipients) goes, and is given as dropped unless
// the replacement names the same user.
std::vector<TDroppedRecipient> RehomeKeptRecipients(VZelXmlNode& root, const TKeptUsers& kept);

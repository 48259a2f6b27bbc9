#pragma once
#include "model/ModelServices.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The pass kinds run over the settings tree.
enum TSettingPass : int {
  spRevertIfAccepted = 0,
  spConstraint = 1,
  spRevertAndShow = 2,
  spAcceptAndShow = 3,
  spRefresh = 4,
  spShowReadOnly = 5,
  spShowEditable = 6,
  spLanguageChanged = 7,
  spLoadFromXml = 8,
  spSaveToXml = 9,
  spFindRefused = 10,
};

// A node of the settings tree with the accepted / pending model: a change travels up through
// ChildChanged to the root, which then refreshes the tree. Operations returning bool report
// whether they changed anything.
class VSetting {
public:
  explicit VSetting(VSetting* parent = nullptr);
  virtual ~VSetting();
  VSetting(const VSetting&) = delete;
  VSetting& operator=(const VSetting&) = delete;

  VSetting* Parent() const { return Parent_; }
  bool RefreshNeeded() const { return RefreshNeeded_; }
  bool ErrorFlag() const { return ErrorFlag_; }
  TColor CurrentColour() const { return CurrentColour_; }
  TColor NormalColour() const { return NormalColour_; }

  virtual void RequestAccept();
  virtual void RequestRevert();
  // The revert of this node's own control (its Escape, a cancelled cell or list window): a refused
  // edit that another control holds stays as typed, red and pending. A plain revert ends them all.
  void RequestOwnRevert();
  virtual void ChildChanged(VSetting* child, bool force);
  virtual bool IsAccepted() const;
  virtual void MarkForRefresh();
  // Text of the node for the HTML report.
  virtual std::string getAsText(const std::string& arg, int option);
  virtual bool TakesPartInPass(int pass);
  virtual bool DoPass(int pass);
  virtual bool RevertIfAccepted();
  virtual bool ApplyConstraint();
  virtual bool RevertAndShow();
  virtual bool AcceptAndShow();
  virtual bool ShowReadOnly();
  virtual bool ShowEditable();
  virtual bool LanguageChanged();
  virtual void Refresh();
  virtual void DetachControl();
  virtual bool DiffersFromAccepted();
  virtual bool Accept();
  virtual bool Revert();
  virtual bool ControlDiffers(bool strict);
  virtual bool ShowValue();
  virtual bool TakeFromControl(bool& force);
  virtual void ShowColour();
  virtual bool LoadFromXml();
  virtual bool SaveToXml();
  // Whether the node's control holds an edit the setting refused (red and pending, the stored value
  // in force); the bindings with controls answer.
  virtual bool FindRefused();

protected:
  // One pass on this node alone; DoPass overrides add their dependants after it.
  bool DoOwnPass(int pass);
  // VSetting.ChildChanged: leaves the accepted state and tells the parent.
  void BaseChildChanged(bool force);
  void SetParent(VSetting* parent) { Parent_ = parent; }
  void SetErrorFlag(bool error) { ErrorFlag_ = error; }
  void SetNormalColour(TColor colour) { NormalColour_ = colour; }
  // A control whose text cannot be taken: pending, flagged and shown red.
  void KeepRefused();

  bool Accepted = true;
  bool RefreshNeeded_ = true;

private:
  friend class VSettingTop;
  VSetting* Parent_;
  bool ErrorFlag_ = false;
  TColor CurrentColour_ = clBlack;
  TColor NormalColour_ = clBlack;
};

// What a load from a file could not take as it stood. A value kept its default, an element was
// left out, or a text was cut to its field or changed.
struct TLoadProblem {
  // lpAdjusted: a text held characters the device cannot take and was changed to what it can.
  // lpReserved: a text began with a word the device keeps for its commands, which was taken off.
  // lpPrefix: a text began like another one (or another like it) and was changed to differ.
  // lpListCut: a list of lines lost what its form cannot hold (after an empty line, past 255 bytes).
  // lpNotCarried: an import or a transfer had no place for it; `where` names it as the user knows it.
  // lpTooLong: a text longer than any device's memory was not taken.
  // lpLetters: a text held letters the device's code page lacks; each became its plain letter.
  // lpPlain: a text of a field that takes plain letters only held others; each became its plain form
  // (letters names them all, the code page's too).
  // lpChanged: the program changed the configuration on its own by a module's rule (its texts or
  // tables in place of the source's); text is the line told (interface code page), where its key or
  // empty. It does not stop a write: the configuration is whole, only not as the source had it.
  // lpTwice: the file gave an element a second time; the first one applies.
  // lpValue with letters: a text held characters its field cannot hold at all (letters names them).
  enum TKind { lpValue, lpElement, lpCut, lpAdjusted, lpReserved, lpPrefix, lpListCut, lpNotCarried, lpTooLong, lpLetters,
               lpPlain, lpChanged, lpTwice };
  // Why an lpValue was not taken, where the field's rule says more than "invalid". lrPastPlaces: a
  // user's id lies beyond the places of the device's table; the user follows the others. lrPhone...:
  // a phone number that is no number to call, for the reason PhoneFaultReasonOf names.
  enum TReason { lrInvalid, lrDigitsOnly, lrPastPlaces, lrPhoneNoDigit, lrPhoneServiceCode, lrPhoneExtension,
                 lrPhoneSecondNumber, lrPhoneNoCountry };
  TKind kind = lpValue;
  std::string where;    // the element's path in the document
  std::string text;     // what it held, as the file gave it (UTF-8), shortened for a message
  std::string letters;  // lpLetters, lpPlain: the characters changed (UTF-8)
  TReason reason = lrInvalid;
};

// Collects what one load meets while it lives. Scopes nest, each putting back the one it found: what
// is reported goes to the innermost scope that takes its kind. A plain scope takes the problems; a
// LoadChangeScope (model/LoadChanges.h) the load's own changes (lpChanged) and its notes of what the
// source held.
class LoadProblemScope {
public:
  explicit LoadProblemScope(std::vector<TLoadProblem>& list);
  ~LoadProblemScope();
  LoadProblemScope(const LoadProblemScope&) = delete;
  LoadProblemScope& operator=(const LoadProblemScope&) = delete;

private:
  friend class LoadChangeScope;
  friend class LoadOriginScope;
  friend void ReportLoadProblem(TLoadProblem::TKind, std::string, const std::string&, TLoadProblem::TReason);
  friend void ReportRefusedText(std::string, const std::string&, const std::u16string&);
  friend void ReportFoldedLetters(std::string, const std::string&, const std::u16string&, bool);
  friend void NoteLoadGiven(const std::string&, const std::string&);
  friend const std::string* LoadGiven(const std::string&);
  LoadProblemScope(std::vector<TLoadProblem>& list, bool changes);
  // The innermost scope that takes the load's changes (changes) or its problems; null when none.
  static LoadProblemScope* Taking(bool changes);

  std::vector<TLoadProblem>& List;
  LoadProblemScope* Previous;
  const bool Changes;
  // A change scope's: what the source held, by key, noted while Origin is set (its first reading).
  std::vector<std::pair<std::string, std::string>> Given;
  bool Origin = false;
};

// Hands a problem to the collector of the load running now; without one it goes nowhere. textUtf8 is
// the file's text as given (an lpChanged's line: see model/LoadChanges.h). One element gets one line: a text a rule changes after its letters were
// folded is already told, and a text not taken at all (lpValue) is told only so.
void ReportLoadProblem(TLoadProblem::TKind kind, std::string where, const std::string& textUtf8,
                       TLoadProblem::TReason reason = TLoadProblem::lrInvalid);
// A text refused whole (lpValue) because it held characters its field cannot hold: refused names them.
void ReportRefusedText(std::string where, const std::string& textUtf8, const std::u16string& refused);
// The letters of a file's text that became their plain forms: those the device's code page lacks, or
// (plain) those of a field that takes plain letters only; one line names both kinds.
void ReportFoldedLetters(std::string where, const std::string& textUtf8, const std::u16string& folded,
                         bool plain = false);

// The root of the settings tree: owns the top-level nodes and runs the refresh with its bounded
// constraint rounds.
class VSettingTop : public VSetting {
public:
  VSettingTop();
  ~VSettingTop() override;

  void RequestAccept() override;
  void RequestRevert() override;
  void ChildChanged(VSetting* child, bool force) override;
  bool DoPass(int pass) override;
  void Refresh() override;

  // Takes ownership, makes the root the node's parent; the node's index.
  virtual int AddSetting(std::unique_ptr<VSetting> setting);
  template <class T> T& Add(std::unique_ptr<T> setting)
  {
    T& ref = *setting;
    AddSetting(std::move(setting));
    return ref;
  }
  virtual void RunLanguagePass();
  // The refresh running is an accept pass (a build, a load, a read, a commit), not the refresh
  // that follows a change.
  bool Accepting() const { return AcceptRequested; }

  int PassRound = 0;

private:
  bool Refreshing_ = false;
  bool RevertRequested = false;
  bool AcceptRequested = false;
  std::vector<std::unique_ptr<VSetting>> Settings;
};

/*
 * Puts the current language's texts into forms, frames and the components they own. New forms and
 * frames come through the creation hook: Enqueue() collects them and a posted call runs
 * TranslateWaiting(). TranslateForm() starts at once from a given control and goes through Walk().
 * Both ways end in TranslateComponent(), which handles caption and hint, then the owned
 * components, then the items. Captions are read and written by paired functions that must test
 * types in the same order. The language texts are held by reference and must outlive the
 * translator.
 */
#include "foundation/ui/VZelFormTranslator.h"

#include "foundation/ZelTokens.h"
#include "foundation/ZelUtils.h"
#include "foundation/ZelWildcard.h"
#include "foundation/ui/ZelOwnComponentTexts.h"
#include "platform/PostedCall.h"
#include "platform/UiText.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/VirtualTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <charconv>
#include <utility>

namespace {

// A caption that wraps never breaks a transition ("L->H", "Under the bound -> in range") after its
// hyphen, nor a pair of states ("L/M") after its slash: a word joiner (drawn as nothing) holds them
// together. The joiner is no part of the caption's text.
constexpr char16_t kWordJoiner = 0x2060;

// For example L->H gets the joiner between - and >, and L/M gets it after the slash; a slash
// before a blank stays as it is. The lookahead leaves the next character out of the match, so it
// is not replaced.
QString KeepArrowsWhole(QString text)
{
  static const QRegularExpression slash(QStringLiteral("/(?=\\S)"));
  const QString joiner{QChar(kWordJoiner)};
  text.replace(QStringLiteral("->"), QStringLiteral("-") + joiner + QStringLiteral(">"));
  return text.replace(slash, QStringLiteral("/") + joiner);
}

QString LabelCaption(const QLabel& label) { return QString(label.text()).remove(QChar(kWordJoiner)); }

using platform::Form;
using platform::Frame;
// The design's own captions, matched against the language files' texts in the code page; an escape
// would not survive the language store.
using platform::QStringToUiLossy;
using platform::UiToQString;

// A clone of a design control has no name of its own and takes its template's texts.
std::string NameOf(const QObject* o)
{
  if (!o->objectName().isEmpty()) return o->objectName().toStdString();
  return o->property(VZelFormTranslator::kTranslateAs).toString().toStdString();
}

// Qt names some of the objects it makes inside its widgets; they are no components of ours.
bool IsQtInternal(const QObject* o) { return o->objectName().startsWith(QLatin1String("qt_")); }

// The tab widget and index of a page, or nullptr.
QTabWidget* TabOfPage(const QWidget* page, int& index)
{
  // Qt puts a page into a stacked widget inside the tab widget, so the owner is two parents up;
  // index is -1 when there is none.
  auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  index = tabs ? tabs->indexOf(const_cast<QWidget*>(page)) : -1;
  return index >= 0 ? tabs : nullptr;
}

// Empty pieces count: One||Two gives three and One| gives two, but an empty text gives none.
std::vector<std::string> Split(const std::string& text, char sep)
{
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(sep, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts, const char* sep)
{
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

std::string TrimBlanks(const std::string& s)
{
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::vector<std::string> ToUi(const QStringList& list)
{
  std::vector<std::string> out;
  for (const QString& s : list) out.push_back(QStringToUiLossy(s));
  return out;
}

QStringList FromUi(const std::vector<std::string>& list)
{
  QStringList out;
  for (const std::string& s : list) out << UiToQString(s);
  return out;
}

} // namespace

VZelFormTranslator::VZelFormTranslator(VZelLanguageTexts& texts, QObject* owner) : QObject(owner), texts_(texts)
{
  // The hook captures this, so the destructor has to take it back.
  platform::OnFormOrFrameCreated().Set(this, [this](QWidget* w) { Enqueue(w); });
}

VZelFormTranslator::~VZelFormTranslator() { platform::OnFormOrFrameCreated().ClearIfSetBy(this); }

// Null means a component without a caption, an empty string a caption that is empty. Order
// matters: a component's own text comes first, and a tab page gives its tab's caption even if the
// page is of a type tested further down.
std::optional<std::string> VZelFormTranslator::GetComponentText(QObject* c)
{
  if (auto own = OwnComponentText(c)) return own;
  if (auto* f = qobject_cast<Form*>(c)) return QStringToUiLossy(f->windowTitle());
  if (auto* b = qobject_cast<QAbstractButton*>(c)) return QStringToUiLossy(b->text());
  if (auto* w = qobject_cast<QWidget*>(c)) {
    int index = 0;
    if (QTabWidget* tabs = TabOfPage(w, index)) return QStringToUiLossy(tabs->tabText(index));
  }
  if (auto* t = qobject_cast<QToolBar*>(c)) return QStringToUiLossy(t->windowTitle());
  if (auto* l = qobject_cast<QLabel*>(c)) return QStringToUiLossy(LabelCaption(*l));
  if (auto* m = qobject_cast<QMenu*>(c)) return QStringToUiLossy(m->title());
  if (auto* a = qobject_cast<QAction*>(c)) return QStringToUiLossy(a->text());
  if (auto* e = qobject_cast<QLineEdit*>(c)) return QStringToUiLossy(e->text());
  if (auto* g = qobject_cast<QGroupBox*>(c)) return QStringToUiLossy(g->title());
  if (auto* d = qobject_cast<platform::FileDialog*>(c)) return QStringToUiLossy(d->Title);
  return std::nullopt;
}

void VZelFormTranslator::SetComponentText(QObject* c, const std::string& text)
{
  if (SetOwnComponentText(c, text)) return;
  const QString q = UiToQString(text);
  if (auto* f = qobject_cast<Form*>(c)) return f->setWindowTitle(q);
  if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->setText(q);
  if (auto* w = qobject_cast<QWidget*>(c)) {
    int index = 0;
    if (QTabWidget* tabs = TabOfPage(w, index)) return tabs->setTabText(index, q);
  }
  if (auto* t = qobject_cast<QToolBar*>(c)) return t->setWindowTitle(q);
  // Only a wrapping label can break inside an arrow, so the others go without joiners.
  if (auto* l = qobject_cast<QLabel*>(c)) return l->setText(l->wordWrap() ? KeepArrowsWhole(q) : q);
  if (auto* m = qobject_cast<QMenu*>(c)) return m->setTitle(q);
  if (auto* a = qobject_cast<QAction*>(c)) return a->setText(q);
  if (auto* e = qobject_cast<QLineEdit*>(c)) {
    e->setText(q);
    return e->deselect();
  }
  if (auto* g = qobject_cast<QGroupBox*>(c)) return g->setTitle(q);
  if (auto* d = qobject_cast<platform::FileDialog*>(c)) d->Title = q;
}

std::optional<std::string> VZelFormTranslator::GetComponentHint(QObject* c)
{
  if (auto own = OwnComponentHint(c)) return own;
  if (auto* a = qobject_cast<QAction*>(c)) return QStringToUiLossy(a->statusTip());
  if (auto* w = qobject_cast<QWidget*>(c)) return QStringToUiLossy(w->toolTip());
  return std::nullopt;
}

void VZelFormTranslator::SetComponentHint(QObject* c, const std::string& text)
{
  if (SetOwnComponentHint(c, text)) return;
  if (auto* a = qobject_cast<QAction*>(c)) return a->setStatusTip(UiToQString(text));
  if (auto* w = qobject_cast<QWidget*>(c)) w->setToolTip(UiToQString(text));
}

void VZelFormTranslator::TranslateForm(QWidget* control)
{
  if (!texts_.HasCurrentLanguage()) return;
  Walk("", control, true);
}

// Goes down to the first form or frame on each branch and leaves the rest to TranslateComponent().
// Containers passed on the way add their names, but the starting one does not: below the start, a
// form Main inside Pages gets the section Pages.Main plus the suffix.
void VZelFormTranslator::Walk(const std::string& prefix, QObject* c, bool isStart)
{
  const std::string suffix = texts_.FormSuffix();
  if (auto* form = qobject_cast<Form*>(c)) return TranslateComponent(prefix + NameOf(form) + suffix, form);
  if (auto* frame = qobject_cast<Frame*>(c)) {
    if (QWidget* parent = frame->parentWidget()) TranslateComponent(prefix + NameOf(parent) + suffix, frame);
    return;
  }
  const std::string inner = (isStart || !c) ? prefix : prefix + NameOf(c) + ".";
  // Translating one object can delete another, so the list holds guarded pointers and is complete
  // before the first is visited.
  std::vector<QPointer<QObject>> owned;
  for (QObject* o : platform::OwnedComponents(c)) owned.emplace_back(o);
  for (const QPointer<QObject>& o : owned)
    if (o) Walk(inner, o.data(), false);
}

bool VZelFormTranslator::IsLanguageControl(QObject* c) const
{
  if (LangCombo && c == LangCombo.data()) return true;
  if (auto* a = qobject_cast<QAction*>(c); a && LangMenu && a->parent() == LangMenu.data()) return true;
  return false;
}

bool VZelFormTranslator::IsExcepted(const std::string& section, const std::string& name) const
{
  const std::string full = section + "." + name;
  for (const std::string& pattern : ExceptionList)
    if (MatchWildcard(pattern, full)) return true;
  return false;
}

void VZelFormTranslator::TranslateAsTemplate(QObject* clone, const QObject* templ)
{
  // A clone of a clone takes over the first template's name, since an unnamed template passes on
  // its own property.
  const QString name = templ->objectName().isEmpty() ? templ->property(kTranslateAs).toString() : templ->objectName();
  if (!name.isEmpty()) clone->setProperty(kTranslateAs, name);
}

void VZelFormTranslator::TranslateComponent(const std::string& section, QObject* c)
{
  const std::string name = NameOf(c);
  const bool isFrame = qobject_cast<Frame*>(c) != nullptr;
  // A nameless or Qt-made object is left alone together with all it owns; a frame goes on even
  // without a name.
  if ((name.empty() || IsQtInternal(c)) && !isFrame) return;
  const bool languageControl = IsLanguageControl(c);
  const bool excepted = IsExcepted(section, name);

  if (!languageControl) {
    bool translateText = !excepted;
    // The exception list reverses the setting for edits: with vzl_tEdit off, the listed ones are
    // translated and the rest are not.
    if (qobject_cast<QLineEdit*>(c) && !(Translate & vzl_tEdit)) translateText = !translateText;
    const std::optional<std::string> text = GetComponentText(c);
    const std::string current = text.value_or("_" + name);
    if (!text) translateText = !translateText;
    if (translateText && text) {
      std::string translated = texts_.GetTextEx(section, name, current, -1);
      const bool isRadioGroup = qobject_cast<platform::RadioGroup*>(c) != nullptr;
      const bool pad = isRadioGroup ? (Pad & vzl_pRadioGroup) : (qobject_cast<QGroupBox*>(c) && (Pad & vzl_pGroupBox));
      // Mode gets one blank on each side; a text with blanks at both ends is kept. The length test
      // stops a single blank from counting as both ends.
      if (pad && !translated.empty() &&
          !(translated.size() >= 2 && translated.front() == ' ' && translated.back() == ' '))
        translated = " " + TrimBlanks(translated) + " ";
      // A wrapping caption whose text stays still takes its arrows' joiners.
      const auto* label = qobject_cast<QLabel*>(c);
      // current has its joiners removed and cannot show that they are missing, so an unchanged
      // L->H in a wrapping label still has to be set.
      const bool unjoined = label && label->wordWrap() && KeepArrowsWhole(label->text()) != label->text();
      if (translated != current || unjoined) SetComponentText(c, translated);
    }
    // Hints do not depend on excepted; a hint is filed under the name with _Hint added.
    if (const std::optional<std::string> hint = GetComponentHint(c)) {
      const std::string translated = texts_.GetTextEx(section, name + "_Hint", *hint, -1);
      if (translated != *hint) SetComponentHint(c, translated);
    }
  }

  // Item translation may replace the inner widgets of a control (radio buttons of a group).
  std::vector<QPointer<QObject>> owned;
  for (QObject* o : platform::OwnedComponents(c)) owned.emplace_back(o);
  for (const QPointer<QObject>& o : owned) {
    QObject* const owned = o.data();
    if (!owned) continue;
    // A form owned by another starts a section of its own, by its bare name; all else stays in the
    // owner's section however deep it lies.
    if (auto* form = qobject_cast<Form*>(owned)) TranslateComponent(NameOf(form), form);
    else TranslateComponent(section, owned);
  }

  if (!languageControl) TranslateItems(section, c, excepted);
  OnTranslated(c, section);
}

std::vector<std::string> VZelFormTranslator::ItemTexts(const std::string& section, const std::string& name,
                                                       const std::vector<std::string>& current, bool& present)
{
  // The stored count decides whether there is a translation at all; without one, present is false
  // and callers leave the control alone.
  const std::string count = texts_.GetStoredTextEx(section, name + "_Count", "", -1);
  present = !count.empty();
  if (!present) return current;
  int n = 0;
  const auto [p, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
  // The whole string has to be a number from 0 up: 3x stops at the x and counts as 0, as does -1.
  if (ec != std::errc() || p != count.data() + count.size() || n < 0) n = 0;
  std::vector<std::string> items;
  // Counts by the stored number, not the present items: with a count of 3 and two items, the third
  // falls back to an empty text.
  for (int i = 0; i < n; ++i)
    items.push_back(texts_.GetTextEx(section, name, size_t(i) < current.size() ? current[size_t(i)] : "", i));
  // An item holding a line break becomes several items.
  return SplitTextLines(Join(items, "\r\n"));
}

void VZelFormTranslator::TranslateItems(const std::string& section, QObject* c, bool excepted)
{
  const std::string name = NameOf(c);
  bool present = false;
  if (auto* tree = qobject_cast<QTreeWidget*>(c)) {
    if (excepted) return;
    QTreeWidgetItem* header = tree->headerItem();
    for (int n = 0; n < header->columnCount(); ++n) {
      const std::string caption = QStringToUiLossy(header->text(n));
      const std::string translated = texts_.GetTextEx(section, name, caption, n);
      if (translated != caption) header->setText(n, UiToQString(translated));
    }
  } else if (auto* vt = qobject_cast<platform::VirtualStringTree*>(c)) {
    if (excepted) return;
    // Columns by position: "<tree>_<i>" for the caption, "<tree>_Hint_<i>" for the hint.
    for (int i = 0; i < vt->ColumnCount(); ++i) {
      vt->SetColumnText(i, texts_.GetTextEx(section, name, vt->ColumnText(i), i));
      vt->SetColumnHint(i, texts_.GetTextEx(section, name + "_Hint", vt->ColumnHint(i), i));
    }
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
    // Leaves when flag and exception agree. With the flag on, unlisted memos go on and listed ones
    // stop; with it off, it is the other way round. The rich edits, lists and combos below follow
    // the same rule.
    if (bool(Translate & vzl_tMemo) == excepted) return;
    const auto lines = ItemTexts(section, name, SplitTextLines(QStringToUiLossy(memo->toPlainText())), present);
    if (present) memo->setPlainText(UiToQString(Join(lines, "\n")));
  } else if (auto* rich = qobject_cast<QTextEdit*>(c)) {
    if (bool(Translate & vzl_tRichEdit) == excepted) return;
    if (Translate & vzl_t_RichHTML) {
      const std::string count = texts_.GetStoredTextEx(section, name + "_Count", "", -1);
      if (count.empty()) return;
      int n = 0;
      std::from_chars(count.data(), count.data() + count.size(), n);
      std::vector<std::string> lines;
      for (int i = 0; i < n; ++i) lines.push_back(texts_.GetTextEx(section, name, "", i));
      SetRichHtmlText(rich, Join(lines, "\r\n"));
    } else {
      const auto lines = ItemTexts(section, name, SplitTextLines(QStringToUiLossy(rich->toPlainText())), present);
      if (present) rich->setPlainText(UiToQString(Join(lines, "\n")));
    }
  } else if (auto* list = qobject_cast<QListWidget*>(c)) {
    if (bool(Translate & vzl_tListBox) == excepted) return;
    std::vector<std::string> current;
    for (int i = 0; i < list->count(); ++i) current.push_back(QStringToUiLossy(list->item(i)->text()));
    const auto items = ItemTexts(section, name, current, present);
    if (!present) return;
    // clear() loses the selection, so its row is kept and set again; if the new list is too short,
    // nothing is selected.
    const int selected = list->currentRow();
    list->clear();
    list->addItems(FromUi(items));
    list->setCurrentRow(selected < list->count() ? selected : -1);
  } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
    if (bool(Translate & vzl_tComboBox) == excepted) return;
    std::vector<std::string> current;
    for (int i = 0; i < combo->count(); ++i) current.push_back(QStringToUiLossy(combo->itemText(i)));
    const auto items = ItemTexts(section, name, current, present);
    if (!present) return;
    const int selected = combo->currentIndex();
    const QSignalBlocker quiet(combo); // the selection is the same; only its words change
    combo->clear();
    combo->addItems(FromUi(items));
    combo->setCurrentIndex(selected < combo->count() ? selected : -1);
    if (combo->lineEdit()) combo->lineEdit()->deselect();
  } else if (auto* group = qobject_cast<platform::RadioGroup*>(c)) {
    // Radio items follow neither a Translate flag nor excepted; a stored count is enough.
    const auto items = ItemTexts(section, name, ToUi(group->Items()), present);
    if (!present) return;
    const int selected = group->ItemIndex();
    group->SetItems(FromUi(items));
    group->SetItemIndex(selected);
  } else if (qobject_cast<platform::FileDialog*>(c)) {
    if (!excepted) TranslateFilter(section, c);
  }
}

// Rebuilds the filter pair by pair. Text|*.txt|All|*.* has two own pairs: i = 0 takes parts[0] and
// the form's *.txt, i = 1 takes parts[2] and the form's *.*, with p going 0, 2, 4. Pieces beyond
// the form's pairs are taken one at a time.
void VZelFormTranslator::TranslateFilter(const std::string& section, QObject* c)
{
  auto* dialog = static_cast<platform::FileDialog*>(c);
  const std::string own = QStringToUiLossy(dialog->Filter);
  const std::string key = NameOf(c) + "_Filter";
  const std::vector<std::string> parts = Split(texts_.GetTextEx(section, key, own, -1), '|');
  const std::vector<std::string> ownParts = Split(own, '|');
  // Rounded down, so 2 * i + 1 stays inside ownParts even with an unpaired last caption: three
  // pieces give one pair.
  const size_t ownPairs = ownParts.size() / 2;
  std::vector<std::string> out;
  size_t p = 0;
  for (int i = 0; p < parts.size(); ++i) {
    out.push_back(texts_.GetTextEx(section, key, parts[p], i));
    if (size_t(i) < ownPairs) {
      out.push_back(ownParts[2 * size_t(i) + 1]); // masks always come from the form
      p += 2;
    } else {
      p += 1;
    }
  }
  dialog->Filter = UiToQString(Join(out, "|"));
}

void VZelFormTranslator::SetRichHtmlText(QTextEdit* edit, const std::string& text)
{
  // One reading gives the plain text and the styled ranges.
  struct Span {
    int from, to;
    char style;
  };
  std::string plain;
  std::vector<Span> spans;
  // One start for each style, so different styles may overlap; opening the same one again moves
  // its start, and a style never closed gives no span.
  int start[3] = {0, 0, 0};
  enum { Plain, Tag, Entity } state = Plain;
  std::string name;
  bool afterCR = false;
  for (char ch : text) {
    // exchange() hands out the flag of the character before and stores this one's. CR adds a line
    // break and the LF right after it is dropped, while a lone LF is kept.
    const bool wasCR = std::exchange(afterCR, ch == '\r' && state == Plain);
    switch (state) {
    case Plain:
      if (ch == '<') state = Tag, name.clear();
      else if (ch == '&') state = Entity, name.clear();
      else if (ch == '\n' && wasCR) break; // CR LF is one line break in the control
      else plain += ch == '\r' ? '\n' : ch;
      break;
    case Tag:
      if (ch != '>') {
        // toupper() needs a value in the range of unsigned char, and code-page letters above 127
        // may be negative as char.
        name += char(std::toupper(static_cast<unsigned char>(ch)));
        break;
      }
      state = Plain;
      for (int s = 0; s < 3; ++s) {
        const char style = "BIU"[s];
        if (name.size() == 1 && name[0] == style) start[s] = int(plain.size());
        else if (name.size() == 2 && name[0] == '/' && name[1] == style) spans.push_back({start[s], int(plain.size()), style});
      }
      break;
    case Entity:
      // Text up to the next semicolon belongs to the entity, so a plain ampersand has to be
      // written as one.
      if (ch != ';') {
        name += char(std::toupper(static_cast<unsigned char>(ch)));
        break;
      }
      state = Plain;
      if (name == "AMP") plain += '&';
      else if (name == "LT") plain += '<';
      else if (name == "GT") plain += '>';
      break;
    }
  }
  // Has to come before the spans, as it replaces the whole content and its formats.
  edit->setPlainText(UiToQString(plain));
  for (const Span& s : spans) {
    QTextCursor cursor(edit->document());
    // Spans count bytes of the code page, the cursor counts QString units; converting the text
    // before the offset gives the right place even where the two differ.
    cursor.setPosition(UiToQString(plain.substr(0, size_t(s.from))).size());
    cursor.setPosition(UiToQString(plain.substr(0, size_t(s.to))).size(), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    if (s.style == 'B') format.setFontWeight(QFont::Bold);
    if (s.style == 'I') format.setFontItalic(true);
    if (s.style == 'U') format.setFontUnderline(true);
    // Merging keeps what earlier spans set, so bold and italic can lie over each other.
    cursor.mergeCharFormat(format);
  }
}

void VZelFormTranslator::Enqueue(QWidget* formOrFrame)
{
  waiting_.emplace_back(formOrFrame);
  if (posted_) return;
  // One posted call serves all that is queued before it runs.
  posted_ = true;
  platform::PostCall(this, [this] { TranslateWaiting(); });
}

void VZelFormTranslator::TranslateWaiting()
{
  // Cleared first, and the queue swapped out, so that a form created during translation goes into
  // a fresh queue with a call of its own.
  posted_ = false;
  std::vector<QPointer<QWidget>> entries;
  entries.swap(waiting_);
  // Without a language the queued entries are dropped, not kept for later.
  if (!texts_.HasCurrentLanguage()) return;
  for (const QPointer<QWidget>& entry : entries) {
    if (!entry) continue;
    Form* form = nullptr;
    // The search starts at the entry itself, so a form finds itself and a frame its nearest form,
    // whose section it takes.
    for (QWidget* w = entry.data(); w && !form; w = w->parentWidget()) form = qobject_cast<Form*>(w);
    if (!form) continue;
    // Caught for each entry, so one failure does not stop the rest.
    try {
      TranslateComponent(NameOf(form) + texts_.FormSuffix(), entry.data());
    } catch (const std::exception& e) {
      DebugNote(std::string("translation of a new form failed: ") + e.what());
    }
  }
}

#include "moc_VZelFormTranslator.cpp"

#include "platform/ui/Form.h"

#include <QEvent>
#include <algorithm>

namespace platform {
namespace {

std::vector<QPointer<Form>>& FormList()
{
  static std::vector<QPointer<Form>> forms;
  return forms;
}

// Forms by their last activation, most recent first.
std::vector<QPointer<Form>>& ActivationList()
{
  static std::vector<QPointer<Form>> forms;
  return forms;
}

bool IsFormOrFrame(const QObject* o) { return qobject_cast<const Form*>(o) || qobject_cast<const Frame*>(o); }

void CollectOwned(const QObject* owner, const QObject* node, std::vector<QObject*>& out)
{
  for (QObject* child : node->children()) {
    if (const Form* f = qobject_cast<const Form*>(child); f && f->Owner()) continue; // owned elsewhere
    out.push_back(child);
    if (!IsFormOrFrame(child)) CollectOwned(owner, child, out);
  }
}

} // namespace

Form::Form(QWidget* parent, QObject* owner) : QWidget(parent, Qt::Window), owner_(owner)
{
  auto& forms = FormList();
  forms.erase(std::remove(forms.begin(), forms.end(), nullptr), forms.end());
  forms.emplace_back(this);
  OnFormOrFrameCreated()(this);
}

Form::~Form()
{
  auto& forms = FormList();
  forms.erase(std::remove_if(forms.begin(), forms.end(), [this](const QPointer<Form>& f) { return f == this || !f; }),
              forms.end());
}

bool Form::event(QEvent* e)
{
  if (e->type() == QEvent::WindowActivate) {
    auto& list = ActivationList();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const QPointer<Form>& f) { return f == this || !f; }),
               list.end());
    list.insert(list.begin(), QPointer<Form>(this));
  }
  return QWidget::event(e);
}

bool Form::HasSizeableBorder() const
{
  return border_ == BorderStyle::bsSizeable || border_ == BorderStyle::bsSizeToolWin;
}

Frame::Frame(QWidget* parent) : QWidget(parent) { OnFormOrFrameCreated()(this); }
Frame::~Frame() = default;

QObject* OwnerOf(const QObject* component)
{
  if (!component) return nullptr;
  if (const Form* f = qobject_cast<const Form*>(component); f && f->Owner()) return f->Owner();
  for (QObject* p = component->parent(); p; p = p->parent())
    if (IsFormOrFrame(p)) return p;
  return nullptr;
}

std::vector<QObject*> OwnedComponents(const QObject* owner)
{
  std::vector<QObject*> out;
  if (!owner) {
    for (Form* f : AllForms())
      if (!OwnerOf(f)) out.push_back(f);
    return out;
  }
  // Controls on a form or frame are all owned by it, not by the controls holding them.
  if (!IsFormOrFrame(owner)) return out;
  CollectOwned(owner, owner, out);
  for (Form* f : AllForms())
    if (f->Owner() == owner) out.push_back(f);
  return out;
}

std::vector<Form*> AllForms()
{
  std::vector<Form*> out;
  for (const QPointer<Form>& f : FormList())
    if (f) out.push_back(f.data());
  return out;
}

std::vector<Form*> StackingOrder()
{
  std::vector<Form*> out;
  for (const QPointer<Form>& f : ActivationList())
    if (f && f->testAttribute(Qt::WA_WState_Created)) out.push_back(f.data());
  for (Form* f : AllForms())
    if (f->testAttribute(Qt::WA_WState_Created) && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  return out;
}

Event<void(QWidget*)>& OnFormOrFrameCreated()
{
  static Event<void(QWidget*)> event;
  return event;
}

} // namespace platform

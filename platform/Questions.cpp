#include "platform/Questions.h"

#include "platform/PostedCall.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace platform {
namespace {

int g_open = 0;

// While another question is open the asking waits; a short timer keeps the nested loop idle.
constexpr int kRetryMs = 20;

void TryAsk(QPointer<QObject> context, std::shared_ptr<std::function<void()>> ask)
{
  if (!context) return;
  if (QuestionOpen()) {
    QTimer::singleShot(kRetryMs, context.data(), [context, ask] { RunGuarded("question", [&] { TryAsk(context, ask); }); });
    return;
  }
  QuestionScope scope;
  (*ask)();
}

} // namespace

QuestionScope::QuestionScope() { ++g_open; }
QuestionScope::~QuestionScope() { --g_open; }

bool QuestionOpen() { return g_open > 0; }

void AskLater(QObject* context, std::function<void()> ask)
{
  auto shared = std::make_shared<std::function<void()>>(std::move(ask));
  QPointer<QObject> guard(context);
  PostCall(context, [guard, shared] { TryAsk(guard, shared); });
}

} // namespace platform

/*
 * Keeps the application title and turns the plain message and yes/no calls into MessageRequests
 * for the installed dialogs() service.
 */
#include "platform/dialogs.h"

#include "platform/services.h"

namespace qvo {

namespace {
// A function-local static exists from its first use, whatever order static objects in other files
// are set up in.
QString& title() {
  static QString t = QStringLiteral("Quarvo");
  return t;
}
}  // namespace

QString applicationTitle() { return title(); }
void setApplicationTitle(const QString& text) { title() = text; }

void ShowMessage(const QString& text) {
  ShowMessage(text, applicationTitle(), MsgIcon::None);
}

void ShowMessage(const QString& text, const QString& caption, MsgIcon icon, bool ownerless) {
  dialogs().message(MessageRequest{text, caption, icon, Ok, Ok, ownerless});
}

bool AskYesNo(const QString& text, const QString& caption) {
  // Only Yes gives true; No or any other button that closed the box gives false.
  return dialogs().message(MessageRequest{text, caption, MsgIcon::Question, Yes | No, No, false}) == Yes;
}

}  // namespace qvo

/*
 * Routes libfsaux's host callbacks to the program's dialogs: questions to the input box, messages
 * to the message box, each inert without a dialogs service.
 */
#include "platform/fsauxhost.h"

#include "fsaux/fsaux.h"
#include "platform/dialogs.h"
#include "platform/services.h"

#include <QString>
#include <algorithm>

namespace qvo {

namespace {

QString fromUtf16(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

int askText(void*, void*, const char16_t* caption, const char16_t* prompt, const char16_t* initial, char16_t* answer,
            int capacity) {
  if (!services().dialogs || answer == nullptr || capacity <= 0) return -1;
  const std::optional<QString> typed = dialogs().input(InputRequest{fromUtf16(caption), fromUtf16(prompt), fromUtf16(initial)});
  if (!typed) return -1;
  const int length = int(typed->size());
  // Copies at most capacity minus one units, leaving room for the terminator, yet returns the full
  // length: 10 typed into capacity 8 copies 7 and returns 10.
  const int copied = std::min(length, capacity - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(typed->utf16()), copied, answer);
  answer[copied] = u'\0';
  return length;
}

void showMessage(void*, void*, const char16_t* text) {
  if (services().dialogs) ShowMessage(fromUtf16(text));
}

}  // namespace

void installFsauxHost() {
  const fsaux_Host host{nullptr, &askText, &showMessage};
  fsaux_SetHost(&host);
}

}  // namespace qvo

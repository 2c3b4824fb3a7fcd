// Asking a name and creating a folder or an empty memo in the listed folder.
#include "fsaux/fsaux.h"

#include "platform/fileops.h"
#include "platform/pathsafety.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

std::mutex hostMutex;
std::optional<fsaux_Host> installedHost;

std::optional<fsaux_Host> host() {
  const std::lock_guard<std::mutex> held(hostMutex);
  return installedHost;
}

const char16_t* utf16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

void tell(const fsaux_Host& h, void* owner, const QString& text) {
  if (h.showMessage) h.showMessage(h.context, owner, utf16(text));
}

// The name the user typed; nothing when cancelled. A name longer than any
// entry name can be is cut by the buffer and then refused as too long.
std::optional<QString> askName(const fsaux_Host& h, void* owner, const QString& caption, const QString& prompt,
                               const QString& initial) {
  if (!h.askText) return std::nullopt;
  constexpr int kCapacity = 1024;
  std::vector<char16_t> answer(kCapacity, u'\0');
  const int length = h.askText(h.context, owner, utf16(caption), utf16(prompt), utf16(initial), answer.data(), kCapacity);
  if (length < 0) return std::nullopt;
  if (length >= kCapacity) return QString(kCapacity, u'x');  // far over the limit of a name
  return QString::fromUtf16(answer.data(), length);
}

enum class Kind { Folder, Memo };

int createEntry(Kind kind, void* owner, const char16_t* folderText) {
  const std::optional<fsaux_Host> h = host();
  if (!h || folderText == nullptr) return 0;
  const QString folder = QString::fromUtf16(folderText);
  const bool memo = kind == Kind::Memo;
  const std::optional<QString> name =
      askName(*h, owner, memo ? QStringLiteral("Quarvo - New memo") : QStringLiteral("Quarvo - Create folder"),
              memo ? QStringLiteral("Memo name : ") : QStringLiteral("Folder name : "),
              memo ? QStringLiteral("New memo") : QStringLiteral("New folder"));
  if (!name) return 0;
  const QString entry = memo ? *name + QStringLiteral(".txt") : *name;
  // A name must stay one entry of the listed folder: "..", a separator or a
  // NUL would reach elsewhere or be cut by the system.
  if (!qvo::isValidEntryName(*name) || !qvo::isValidEntryName(entry)) {
    tell(*h, owner, memo ? QStringLiteral("Invalid memo name !") : QStringLiteral("Invalid folder name !"));
    return 0;
  }
  const QString path = QDir(folder).filePath(entry);
  // Made exclusively: an existing file, folder or link of that name is never
  // replaced, and a link is never followed.
  bool made;
  int error = 0;
  if (memo) {
    made = qvo::createNewFile(path);
    if (!made) error = errno;
  } else {
    made = ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
    if (!made) error = errno;
  }
  if (made) return 1;
  if (error == EEXIST)
    tell(*h, owner, QStringLiteral("This name already exists !"));
  else
    tell(*h, owner, memo ? QStringLiteral("Unable to create memo !") : QStringLiteral("Unable to create folder !"));
  return 0;
}

}  // namespace

extern "C" {

void fsaux_SetHost(const fsaux_Host* h) {
  const std::lock_guard<std::mutex> held(hostMutex);
  if (h)
    installedHost = *h;
  else
    installedHost.reset();
}

int fsaux_CreateFolder(void* owner, const char16_t* folder) { return createEntry(Kind::Folder, owner, folder); }

int fsaux_NewMemo(void* owner, const char16_t* folder) { return createEntry(Kind::Memo, owner, folder); }

}  // extern "C"

/*
 * Writes, reads and removes the migration journal, a text file of key=value lines in the common
 * base. writeJournal writes a .part file, flushes it, renames it over the journal and flushes the
 * folder, so a reader finds either the previous journal or the new one, whole. readJournal parses
 * the lines and refuses the journal when the step is unknown, a version does not convert, or a
 * name is not a single entry of the common base. Step names are looked up by the enum's value, in
 * both directions.
 */
#include "setup/migrationjournal.h"

#include "setup/setuputils.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <iterator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qvo::setup {

namespace {

// The order must match MigrationStep: stepName indexes this table by int(step), and readJournal
// turns the index back into the step.
constexpr const char16_t* kStepNames[] = {u"extracting", u"catalogue-copied", u"new-version-ready", u"moving-old",
                                          u"moving-new", u"backing-up",       u"backup-verified"};

// Reads errno, so it is called straight after the failing call, before anything else can change
// it.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool syncFolder(const QString& folder) {
  // Opening with O_DIRECTORY fails on anything but a folder; fsync on the folder makes renames and
  // new entries in it durable.
  const int fd = ::open(QFile::encodeName(withoutSeparator(folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// write may take only part of the buffer, so the loop resumes at done; EINTR is retried, while
// zero or any other error fails.
bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// A name of one entry of the common base, as the journal may hold it.
bool isEntryName(const QString& name) {
  // Only a single entry name passes: "", ".", "..", "a/b" and names holding a NUL are refused, so
  // a journal cannot point outside the common base.
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

}  // namespace

QString stepName(MigrationStep step) { return QString::fromUtf16(kStepNames[int(step)]); }

QString journalPath(const QString& cbd) { return withSeparator(cbd) + QString::fromUtf16(kJournalFileName); }

bool writeJournal(const QString& cbd, const MigrationJournal& journal, QString* error) {
  const QString path = journalPath(cbd);
  const QString temp = path + QStringLiteral(".part");
  QByteArray text;
  // Each field becomes one line, such as "step=moving-old".
  const auto line = [&](const char* key, const QString& value) { text += key + QByteArray("=") + value.toUtf8() + '\n'; };
  line("old_version", journal.oldVersion);
  line("new_version", journal.newVersion);
  line("install", journal.installName);
  line("migration", journal.migrationName);
  line("backup", journal.backupName);
  line("step", stepName(journal.step));
  const QByteArray tempName = QFile::encodeName(temp);
  // O_TRUNC clears a .part left by an earlier run; O_NOFOLLOW refuses a .part that is a symbolic
  // link.
  const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = QStringLiteral("%1: %2").arg(temp, systemError());
    return false;
  }
  // The data is flushed before the rename, so the renamed journal never names a file with missing
  // contents.
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  if (!ok) *error = QStringLiteral("%1: %2").arg(temp, systemError());
  // A close error is reported only when nothing failed before, keeping the first reason.
  if (::close(fd) != 0 && ok) {
    *error = QStringLiteral("%1: %2").arg(temp, systemError());
    ok = false;
  }
  if (ok && ::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
    *error = QStringLiteral("%1: %2").arg(path, systemError());
    ok = false;
  }
  // On failure the .part is removed and the existing journal is left as it was.
  if (!ok) {
    ::unlink(tempName.constData());
    return false;
  }
  // The rename, and the folder moves made before it, are on the disk.
  if (!syncFolder(cbd)) {
    *error = QStringLiteral("%1: %2").arg(withoutSeparator(cbd), systemError());
    return false;
  }
  // Reached only after the journal and its folder are flushed.
  crashPointForTests(stepName(journal.step));
  return true;
}

std::optional<MigrationJournal> readJournal(const QString& cbd, QString* error) {
  error->clear();
  const QString path = journalPath(cbd);
  // A missing journal gives nothing with an empty error, which callers take as no interrupted
  // migration.
  if (!QFileInfo::exists(path)) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = f.errorString();
    return std::nullopt;
  }
  QHash<QString, QString> values;
  // Lines without "=" or starting with it are skipped, the value is everything after the first
  // "=", and a repeated key keeps its last value.
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString l = QString::fromUtf8(raw);
    const qsizetype eq = l.indexOf(u'=');
    if (eq > 0) values.insert(l.left(eq), l.mid(eq + 1));
  }
  MigrationJournal j;
  j.oldVersion = values.value(QStringLiteral("old_version"));
  j.newVersion = values.value(QStringLiteral("new_version"));
  j.installName = values.value(QStringLiteral("install"));
  j.migrationName = values.value(QStringLiteral("migration"));
  j.backupName = values.value(QStringLiteral("backup"));
  const QString step = values.value(QStringLiteral("step"));
  int found = -1;
  // found stays -1 for a name not in the table.
  for (int i = 0; i < int(std::size(kStepNames)); ++i)
    if (step == QStringView(kStepNames[i])) found = i;
  // From MovingOld on, the old folder has a backup name, so the journal must hold a valid one;
  // before that, a backup name is optional but must still be valid if present.
  const bool backupNeeded = found >= int(MigrationStep::MovingOld);
  if (found < 0 || VersionToNumber(j.oldVersion) < 0 || VersionToNumber(j.newVersion) < 0 || !isEntryName(j.installName) ||
      !isEntryName(j.migrationName) || (backupNeeded && !isEntryName(j.backupName)) ||
      (!j.backupName.isEmpty() && !isEntryName(j.backupName))) {
    *error = QStringLiteral("the journal is damaged");
    return std::nullopt;
  }
  j.step = MigrationStep(found);
  return j;
}

bool removeJournal(const QString& cbd) {
  // A journal that is already gone counts as removed; the folder flush is attempted but its result
  // does not change the answer.
  if (!QFile::remove(journalPath(cbd)) && QFileInfo::exists(journalPath(cbd))) return false;
  syncFolder(cbd);
  return true;
}

}  // namespace qvo::setup

/*
 * Converts between a list of local paths and the clipboard data that file managers exchange.
 * Writing sets a uri-list, a GNOME copied-files list marked "copy", a KDE cut flag of "0" and the
 * paths as plain text. Reading takes the uri-list if there is one, else the GNOME list, and keeps
 * only local-file addresses.
 */
#include "shell/filedroplist.h"

#include <QMimeData>
#include <QUrl>

namespace qvo {

namespace {

const QString kGnomeCopied = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCut = QStringLiteral("application/x-kde-cutselection");

}  // namespace

QMimeData* fileDropData(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  QByteArray copied("copy");
  for (const QString& path : paths) {
    const QUrl url = QUrl::fromLocalFile(path);
    urls << url;
    copied += '\n' + url.toEncoded();
  }
  data->setUrls(urls);
  data->setData(kGnomeCopied, copied);
  // "0" tells KDE file managers the files were copied, not cut.
  data->setData(kKdeCut, QByteArray("0"));
  data->setText(paths.join(u'\n'));
  return data;
}

QStringList fileDropPaths(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr) return paths;
  QList<QUrl> urls;
  if (data->hasUrls()) {
    urls = data->urls();
  } else if (data->hasFormat(kGnomeCopied)) {
    // "copy" or "cut", then one address a line.
    const QList<QByteArray> lines = data->data(kGnomeCopied).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
      if (!lines[i].trimmed().isEmpty()) urls << QUrl::fromEncoded(lines[i].trimmed());
  }
  for (const QUrl& url : urls)
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
  return paths;
}

}  // namespace qvo

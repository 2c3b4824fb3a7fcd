/*
 * Turns one document file into plain text. extractText checks the name and size, then picks a
 * reader by suffix: Poppler for PDF, with Tesseract OCR for pages that have no text layer;
 * libarchive plus an XML stream reader for OpenDocument and Office Open XML zips; byte decoding
 * for plain text, HTML and mail; OCR for images. Each reader returns either text cut to
 * maxTextChars by withText, or a Skipped result carrying only a reason. Mail parsing recurses
 * through multipart bodies and passes HTML parts through htmlToText, which is also public.
 */
#include "doctext/extract.h"

#include "wikibind/pagetext.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>
#include <poppler-qt6.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <QDebug>

#include <cmath>
#include <cstring>
#include <memory>

namespace qvo::doctext {
namespace {

// extractText tests these lists in order and sends any other accepted suffix to the image reader,
// so a suffix isDocumentName accepts but no list holds would be read as an image.
const QStringList kPdf = {QStringLiteral("pdf")};
const QStringList kOffice = {QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("odp"),
                             QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("pptx")};
const QStringList kPlain = {QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("csv"),
                            QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("eml")};
const QStringList kImage = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                            QStringLiteral("tif"), QStringLiteral("tiff")};

Extraction skipped(const QString& reason) { return {Extraction::Skipped, {}, reason}; }

// The limit counts QString units: with maxTextChars 4, "abcdef" comes back as "abcd".
Extraction withText(QString text, const ExtractOptions& o) {
  if (text.size() > o.maxTextChars) text.truncate(qsizetype(o.maxTextChars));
  return {Extraction::Text, text, {}};
}

// ---------------------------------------------------------------- OCR

// Grey pixels, the form Tesseract reads best.
QString recognize(const QImage& image, const ExtractOptions& o, QString* reason) {
  // The product is taken in 64 bits, so a 70000 x 70000 picture (4.9 billion pixels) is compared
  // correctly instead of overflowing int.
  if (qint64(image.width()) * image.height() > o.maxImagePixels) {
    *reason = QStringLiteral("image too large for OCR (%1 x %2)").arg(image.width()).arg(image.height());
    return {};
  }
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  tesseract::TessBaseAPI api;
  const QByteArray languages = (o.ocrLanguages.isEmpty() ? QStringLiteral("eng") : o.ocrLanguages).toUtf8();
  if (api.Init(nullptr, languages.constData()) != 0) {
    *reason = QStringLiteral("no OCR data for %1").arg(QString::fromUtf8(languages));
    return {};
  }
  api.SetPageSegMode(tesseract::PSM_AUTO);
  // One byte per grey pixel; bytesPerLine is passed because Qt pads each scanline to 4 bytes, so a
  // 301-pixel-wide image has 304 bytes per line.
  api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
  // The same 300 dots per inch extractPdf renders at unless it has to lower it.
  api.SetSourceResolution(300);
  tesseract::ETEXT_DESC monitor;
  // The deadline is ocrSecondsPerPage in milliseconds, e.g. 30 gives 30000.
  monitor.set_deadline_msecs(o.ocrSecondsPerPage * 1000);
  // Running out of time counts as a failure even when Recognize returned 0, so no partial text
  // comes back.
  if (api.Recognize(&monitor) != 0 || monitor.deadline_exceeded()) {
    *reason = monitor.deadline_exceeded() ? QStringLiteral("OCR ran out of time on a page") : QStringLiteral("OCR failed");
    return {};
  }
  // GetUTF8Text hands over a buffer made with new[]; unique_ptr<char[]> frees it with delete[].
  std::unique_ptr<char[]> text(api.GetUTF8Text());
  return text ? QString::fromUtf8(text.get()) : QString();
}

// ---------------------------------------------------------------- office

// The paragraph-like elements after which words must not run together.
bool endsAWord(QStringView name) {
  static const QStringList names = {
      QStringLiteral("p"),     QStringLiteral("h"),          QStringLiteral("tab"),  QStringLiteral("br"),
      QStringLiteral("cr"),    QStringLiteral("tc"),         QStringLiteral("si"),   QStringLiteral("c"),
      QStringLiteral("row"),   QStringLiteral("table-cell"), QStringLiteral("s"),    QStringLiteral("line-break"),
      QStringLiteral("list-item"), QStringLiteral("frame"),  QStringLiteral("v"),    QStringLiteral("sp")};
  // QXmlStreamReader::name() is the local name without prefix, so text:p and w:p both match "p".
  return names.contains(name);
}

// The character data of an XML part, words of separate paragraphs or cells
// kept apart. False when the XML is broken.
bool xmlText(const QByteArray& xml, QString& out) {
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    switch (r.readNext()) {
      case QXmlStreamReader::Characters:
        out += r.text();
        break;
      case QXmlStreamReader::EndElement:
        // With this, "<w:p>one</w:p><w:p>two</w:p>" gives "one\ntwo\n" rather than "onetwo".
        if (endsAWord(r.name())) out += u'\n';
        break;
      case QXmlStreamReader::StartElement:
        // An empty <text:s/> or <w:tab/> is itself a blank.
        if (r.name() == u"tab" || r.name() == u"s" || r.name() == u"br") out += u' ';
        break;
      default:
        break;
    }
  }
  // Text read before the error stays appended to out; the caller skips the whole document anyway.
  return !r.hasError();
}

// The XML parts that hold the document's text.
bool isTextPart(const QString& name) {
  // Anchored at both ends, so only these exact entry names are read: word/header2.xml matches,
  // word/styles.xml does not.
  static const QRegularExpression parts(QStringLiteral(
      "^(content\\.xml|word/(document|header\\d*|footer\\d*|footnotes|endnotes)\\.xml|xl/sharedStrings\\.xml|"
      "xl/worksheets/sheet\\d+\\.xml|ppt/slides/slide\\d+\\.xml|ppt/notesSlides/notesSlide\\d+\\.xml)$"));
  return parts.match(name).hasMatch();
}

}  // namespace

Extraction extractText(const QString& filePath, const ExtractOptions& options) {
  const QFileInfo info(filePath);
  const QString ext = info.suffix().toLower();
  // The name test comes before the disk check, and the size limit before any reading, so an
  // oversized file is never opened.
  if (!isDocumentName(filePath) || !info.isFile()) return {};
  if (info.size() > options.maxFileBytes) return skipped(QStringLiteral("too large (%1 bytes)").arg(info.size()));
  if (kPdf.contains(ext)) return extractPdf(filePath, options);
  if (kOffice.contains(ext)) return extractOfficeZip(filePath, options);
  if (kPlain.contains(ext)) return extractPlainText(filePath, options);
  return extractImage(filePath, options);
}

Extraction extractPdf(const QString& filePath, const ExtractOptions& o) {
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(filePath);
  if (!doc) return skipped(QStringLiteral("not a readable PDF"));
  // A password-protected PDF is skipped at once; no password is tried.
  if (doc->isLocked()) return skipped(QStringLiteral("encrypted PDF"));
  QString text;
  int ocrPages = 0;
  for (int i = 0; i < doc->numPages(); ++i) {
    std::unique_ptr<Poppler::Page> page = doc->page(i);
    if (!page) continue;
    // An empty QRectF asks Poppler for the text of the whole page.
    QString pageText = page->text(QRectF());
    // OCR runs only on a page with no text, only when OCR has a time budget, and only until
    // maxOcrPages pages have been tried; the counter also counts pages whose render failed.
    if (pageText.trimmed().isEmpty() && o.ocrSecondsPerPage > 0 && ocrPages < o.maxOcrPages) {
      // A scanned page: its picture read by OCR at 300 dots per inch, less
      // when the page is so large the picture would pass the limit.
      const QSizeF points = page->pageSizeF();
      double dpi = 300;
      // An A4 page of 595 x 842 points at 300 dpi is about 2479 x 3508, roughly 8.7 million
      // pixels; with a 4 million limit the dpi is scaled by sqrt(4/8.7), about 0.68, to near 203,
      // which brings the pixel count down to the limit.
      const double pixels = points.width() / 72 * dpi * points.height() / 72 * dpi;
      if (pixels > double(o.maxImagePixels)) dpi *= std::sqrt(double(o.maxImagePixels) / pixels);
      const QImage image = page->renderToImage(dpi, dpi);
      ++ocrPages;
      QString reason;
      if (!image.isNull()) pageText = recognize(image, o, &reason);
      // A page that OCR could not read is only logged; it adds an empty line and the PDF still
      // comes back as text.
      if (!reason.isEmpty()) qWarning().noquote() << "page" << i + 1 << reason;
    }
    text += pageText;
    text += u'\n';
    // Reading stops once the limit is passed; withText cuts off the excess.
    if (text.size() > o.maxTextChars) break;
  }
  return withText(text, o);
}

Extraction extractOfficeZip(const QString& filePath, const ExtractOptions& o) {
  // The archive is freed on every return, early ones included.
  std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
  // Only the zip format is enabled.
  archive_read_support_format_zip(a.get());
  if (archive_read_open_filename(a.get(), QFile::encodeName(filePath).constData(), 64 * 1024) != ARCHIVE_OK)
    return skipped(QStringLiteral("not a readable document archive"));
  // A part larger than this is not a document's text but a bomb.
  constexpr qint64 kMaxPart = 64LL * 1024 * 1024;
  QString text;
  bool sawPart = false;
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
    // The UTF-8 name is preferred; the raw name is used when libarchive has none.
    const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                                : archive_entry_pathname(entry));
    if (!isTextPart(name)) continue;
    // One encrypted text part makes the whole document skipped.
    if (archive_entry_is_encrypted(entry)) return skipped(QStringLiteral("encrypted document"));
    QByteArray xml;
    char buffer[64 * 1024];
    la_ssize_t n;
    // Data comes in 64 KiB chunks and the size is checked after each, so a part holds at most
    // about 64 MiB plus one chunk before it is refused.
    while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) {
      xml.append(buffer, qsizetype(n));
      if (xml.size() > kMaxPart) return skipped(QStringLiteral("a part of the document is too large"));
    }
    if (n < 0) return skipped(QStringLiteral("damaged document: %1").arg(QString::fromUtf8(archive_error_string(a.get()))));
    if (!xmlText(xml, text)) return skipped(QStringLiteral("damaged document: broken XML in %1").arg(name));
    sawPart = true;
    text += u'\n';
    // Once the text passes the limit no further entry is read.
    if (text.size() > o.maxTextChars) break;
  }
  // A header loop that ended in anything but ARCHIVE_EOF, a warning included, makes the document
  // skipped unless the text had already passed the limit.
  if (rc != ARCHIVE_OK && rc != ARCHIVE_EOF && text.size() <= o.maxTextChars)
    return skipped(QStringLiteral("damaged document: %1").arg(QString::fromUtf8(archive_error_string(a.get()))));
  // For example a zip with none of the parts isTextPart accepts.
  if (!sawPart) return skipped(QStringLiteral("no text part in the document"));
  return withText(text, o);
}

Extraction extractPlainText(const QString& filePath, const ExtractOptions& o) {
  QFile f(filePath);
  if (!f.open(QIODevice::ReadOnly)) return skipped(QStringLiteral("cannot be read: %1").arg(f.errorString()));
  // Four bytes per character covers UTF-8's longest encoding: with maxTextChars 1000 at most 4000
  // bytes are read.
  const QByteArray bytes = f.read(o.maxTextChars * 4);
  if (f.error() != QFileDevice::NoError) return skipped(QStringLiteral("cannot be read: %1").arg(f.errorString()));
  const QString ext = QFileInfo(filePath).suffix().toLower();
  // Mail is decoded by the charsets its own headers declare rather than by decodePage.
  if (ext == u"eml") return withText(mailToText(bytes), o);
  const QString text = wiki::decodePage(bytes).text;
  if (ext == u"html" || ext == u"htm") return withText(htmlToText(text), o);
  return withText(text, o);
}

Extraction extractImage(const QString& filePath, const ExtractOptions& o) {
  QImageReader reader(filePath);
  // Photos taken sideways are read the way they are seen.
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // The size from the file's header is checked before decoding; when the header gives no valid
  // size, the allocation limit below still holds.
  if (size.isValid() && qint64(size.width()) * size.height() > o.maxImagePixels)
    return skipped(QStringLiteral("image too large for OCR (%1 x %2)").arg(size.width()).arg(size.height()));
  // The limit is in megabytes at 4 bytes per pixel: 50,000,000 pixels gives 200,000,000 /
  // 1,048,576 = 190, plus 1, so 191. It is a static setting and applies to every QImageReader in
  // the process.
  QImageReader::setAllocationLimit(int(o.maxImagePixels * 4 / (1024 * 1024)) + 1);
  const QImage image = reader.read();
  if (image.isNull()) return skipped(QStringLiteral("not a readable image: %1").arg(reader.errorString()));
  QString reason;
  const QString text = recognize(image, o, &reason);
  // An image in which OCR finds nothing, with no reason given, still comes back as empty text.
  if (!reason.isEmpty()) return skipped(reason);
  return withText(text, o);
}

QString htmlToText(const QString& html) {
  // Scripts, styles and comments go first, with their contents; the lazy match and the \1
  // back-reference end each block at the closing tag of the same name.
  static const QRegularExpression hidden(QStringLiteral("<(script|style)\\b[^>]*>.*?</\\1\\s*>|<!--.*?-->"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
  QString t = html;
  t.remove(hidden);
  // Each tag becomes a blank, so "a<br>b" reads "a b".
  t.replace(tag, QStringLiteral(" "));
  // The named entities French and English letters and mail use; others stay
  // as written.
  static const QHash<QString, QString> named = [] {
    // Built once, on the first call.
    QHash<QString, QString> h = {
        {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},    {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("laquo"), QStringLiteral("«")},   {QStringLiteral("raquo"), QStringLiteral("»")},
        {QStringLiteral("euro"), QStringLiteral("€")},    {QStringLiteral("rsquo"), QStringLiteral("’")},
        {QStringLiteral("lsquo"), QStringLiteral("‘")},   {QStringLiteral("hellip"), QStringLiteral("…")},
        {QStringLiteral("ndash"), QStringLiteral("–")},   {QStringLiteral("mdash"), QStringLiteral("—")},
        {QStringLiteral("szlig"), QStringLiteral("ß")},   {QStringLiteral("copy"), QStringLiteral("©")}};
    // Letters with accents: &eacute; &Eacute; &ccedil; &ouml; ...
    const struct {
      const char* accent;
      const char* letters;
    } accents[] = {{"acute", "aeiouyAEIOUY"}, {"grave", "aeiouAEIOU"}, {"circ", "aeiouAEIOU"},
                   {"uml", "aeiouyAEIOUY"},   {"cedil", "cC"},         {"tilde", "anoANO"}};
    // Each name is a letter plus an accent word, e.g. "ccedil" is c followed by U+0327, which NFC
    // composes into the single letter ç.
    for (const auto& a : accents) {
      for (const char* l = a.letters; *l; ++l) {
        const QString name = QLatin1Char(*l) + QLatin1String(a.accent);
        const QString base = QString(QLatin1Char(*l));
        const QString mark = QString::fromUtf8(std::strcmp(a.accent, "acute") == 0   ? "\u0301"
                                               : std::strcmp(a.accent, "grave") == 0 ? "\u0300"
                                               : std::strcmp(a.accent, "circ") == 0  ? "\u0302"
                                               : std::strcmp(a.accent, "uml") == 0   ? "\u0308"
                                               : std::strcmp(a.accent, "cedil") == 0 ? "\u0327"
                                                                                     : "\u0303");
        h.insert(name, (base + mark).normalized(QString::NormalizationForm_C));
      }
    }
    return h;
  }();
  QString out;
  qsizetype last = 0;
  // The text between references is copied as is; an unknown named reference is kept as written.
  for (auto it = entity.globalMatch(t); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(t).mid(last, m.capturedStart() - last);
    const QString name = m.captured(1);
    QString replacement = m.captured(0);
    if (name.startsWith(u'#')) {
      bool ok = false;
      const uint cp = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                  : name.mid(1).toUInt(&ok, 10);
      // Zero, code points above 0x10FFFF and surrogates are refused and stay literal: "&#233;"
      // becomes é, "&#xD800;" stays.
      if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        const char32_t c = cp;
        replacement = QString::fromUcs4(&c, 1);
      }
    } else if (named.contains(name)) {
      replacement = named.value(name);
    }
    out += replacement;
    last = m.capturedEnd();
  }
  out += QStringView(t).mid(last);
  return out;
}

namespace {

// A header's value with its folded lines joined.
QByteArray headerValue(const QByteArray& headers, const QByteArray& name) {
  // Only the first header with the name counts, compared without regard to case; a following line
  // that starts with a blank or tab is folded in, so "Subject: a" then " b" gives "a b".
  const QList<QByteArray> lines = headers.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (!line.toLower().startsWith(name.toLower() + ':')) continue;
    QByteArray value = line.mid(name.size() + 1).trimmed();
    while (i + 1 < lines.size() && !lines[i + 1].isEmpty() && (lines[i + 1][0] == ' ' || lines[i + 1][0] == '\t'))
      value += ' ' + lines[++i].trimmed();
    return value;
  }
  return {};
}

QByteArray parameter(const QByteArray& value, const QByteArray& name) {
  // The value may be quoted and ends at a quote or semicolon: charset="utf-8"; gives utf-8.
  const QRegularExpression re(QStringLiteral("%1\\s*=\\s*\"?([^\";]+)\"?").arg(QString::fromLatin1(name)),
                              QRegularExpression::CaseInsensitiveOption);
  return re.match(QString::fromLatin1(value)).captured(1).toLatin1();
}

// An "=" before a line end is a soft break and is dropped; "=41" becomes the byte 'A'; an "=" not
// followed by two hex digits is kept.
QByteArray quotedPrintable(const QByteArray& in) {
  QByteArray out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == '=' && i + 2 < in.size() + 0 && (in[i + 1] == '\r' || in[i + 1] == '\n')) {
      i += (in[i + 1] == '\r' && i + 2 < in.size() && in[i + 2] == '\n') ? 2 : 1;
    } else if (in[i] == '=' && i + 2 < in.size()) {
      bool ok = false;
      const int v = in.mid(i + 1, 2).toInt(&ok, 16);
      if (ok) {
        out += char(v);
        i += 2;
      } else {
        out += in[i];
      }
    } else {
      out += in[i];
    }
  }
  return out;
}

QString decodeCharset(const QByteArray& bytes, const QByteArray& charset) {
  const QByteArray cs = charset.toLower();
  if (cs == "iso-8859-1" || cs == "latin1" || cs == "us-ascii") return QString::fromLatin1(bytes);
  if (cs == "utf-8" || cs == "utf8") return QString::fromUtf8(bytes);
  // Any other charset is left to decodePage, which gets only the bytes.
  return wiki::decodePage(bytes).text;
}

// RFC 2047 encoded words in a header ("=?utf-8?Q?Imp=C3=B4ts?=").
QString decodeHeader(const QByteArray& value) {
  // The captures are the charset, Q or B, and the encoded text.
  static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([QqBb])\\?([^?]*)\\?="));
  const QString v = QString::fromLatin1(value);
  QString out;
  qsizetype last = 0;
  for (auto it = word.globalMatch(v); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(v).mid(last, m.capturedStart() - last);
    QByteArray data = m.captured(3).toLatin1();
    if (m.captured(2).toUpper() == u"B")
      data = QByteArray::fromBase64(data);
    else
      data = quotedPrintable(data.replace('_', ' '));
    out += decodeCharset(data, m.captured(1).toLatin1());
    last = m.capturedEnd();
  }
  // Text outside encoded words, blanks between them included, is kept as written.
  out += QStringView(v).mid(last);
  return out;
}

void mailPart(const QByteArray& part, QString& plain, QString& html, int depth) {
  qsizetype split = part.indexOf("\r\n\r\n");
  qsizetype skip = 4;
  const qsizetype lf = part.indexOf("\n\n");
  // Headers end at the first blank line, whether written with CRLF or LF, whichever comes first.
  if (split < 0 || (lf >= 0 && lf < split)) {
    split = lf;
    skip = 2;
  }
  const QByteArray headers = split < 0 ? part : part.left(split);
  QByteArray body = split < 0 ? QByteArray() : part.mid(split + skip);
  const QByteArray type = headerValue(headers, "Content-Type");
  const QByteArray lowerType = type.toLower();
  // Nesting stops at depth 8; a multipart deeper than that fails the type test below and adds
  // nothing.
  if (lowerType.startsWith("multipart/") && depth < 8) {
    const QByteArray boundary = parameter(type, "boundary");
    if (boundary.isEmpty()) return;
    const QList<QByteArray> parts = body.split('\n');
    QByteArray current;
    bool inPart = false;
    for (const QByteArray& rawLine : parts) {
      const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
      // The closing "--boundary--" ends the last part and leaves inPart false, so the preamble
      // before the first delimiter and the epilogue after the last are ignored.
      if (line == "--" + boundary || line == "--" + boundary + "--") {
        if (inPart) mailPart(current, plain, html, depth + 1);
        current.clear();
        inPart = line == "--" + boundary;
        continue;
      }
      if (inPart) current += rawLine + '\n';
    }
    return;
  }
  // A part without Content-Type is read as text; any type other than plain or HTML text adds
  // nothing.
  if (!type.isEmpty() && !lowerType.startsWith("text/plain") && !lowerType.startsWith("text/html")) return;
  const QByteArray encoding = headerValue(headers, "Content-Transfer-Encoding").toLower();
  if (encoding == "base64")
    body = QByteArray::fromBase64(body);
  else if (encoding == "quoted-printable")
    body = quotedPrintable(body);
  // With no charset the empty name falls through to decodePage.
  const QString text = decodeCharset(body, parameter(type, "charset"));
  if (lowerType.startsWith("text/html"))
    html += htmlToText(text) + u'\n';
  else
    plain += text + u'\n';
}

}  // namespace

QString mailToText(const QByteArray& message) {
  qsizetype end = message.indexOf("\r\n\r\n");
  if (end < 0) end = message.indexOf("\n\n");
  // Only the top-level headers are kept here, for the subject; mailPart splits the whole message
  // again itself.
  const QByteArray headers = end < 0 ? message : message.left(end);
  QString plain, html;
  mailPart(message, plain, html, 0);
  const QString subject = decodeHeader(headerValue(headers, "Subject"));
  // The subject always comes first, even when empty; HTML text is used only when the plain parts
  // are blank.
  return subject + u'\n' + (plain.trimmed().isEmpty() ? html : plain);
}

}  // namespace qvo::doctext

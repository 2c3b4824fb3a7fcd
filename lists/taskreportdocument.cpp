#include "lists/taskreportdocument.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace qvo {

namespace {

using Band = TaskReportDocument::Band;
using Cell = TaskReportDocument::Cell;
using Kind = TaskReportDocument::BandKind;

constexpr double mm(double millimetres) { return millimetres * TaskReportDocument::kUnitsPerInch / 25.4; }
constexpr double kEpsilon = 0.01;

// The printable area of A4 inside the 10 mm margins.
constexpr double kWidth = mm(190);
constexpr double kHeight = mm(277);
// The page header and footer frame the body.
constexpr double kHeaderHeight = mm(17);
constexpr double kFooterHeight = mm(10);
constexpr double kBodyTop = kHeaderHeight;
constexpr double kBodyBottom = kHeight - kFooterHeight;
// Columns: the subject and its tasks on the left, the required objects on the right.
constexpr double kInnerX = mm(4);
constexpr double kSubjectX = mm(8);
constexpr double kTaskX = mm(14);
constexpr double kObjectsX = mm(112);
constexpr double kColumnGap = mm(3);

const QColor kShade(0xD9, 0xD9, 0xD9);
const QColor kInk(Qt::black);
const QColor kGrey(0x55, 0x55, 0x55);

// Fonts sized in the layout's unit, so that the text measured here is the
// text drawn on any device once the painter is scaled to it.
QFont reportFont(double points, bool bold = false, bool italic = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(int(std::lround(points * TaskReportDocument::kUnitsPerInch / 72.0)));
  f.setBold(bold);
  f.setItalic(italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  // No ligatures: the words of the PDF stay searchable and copyable as typed.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

// The text's lines at the width: its own line breaks kept, long lines broken
// between words (or anywhere in a word longer than the width).
QStringList wrap(const QString& text, const QFont& font, double width) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\t', u' ');
  while (plain.endsWith(u'\n')) plain.chop(1);
  QStringList lines;
  if (plain.isEmpty()) return lines;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& paragraph : plain.split(u'\n')) {
    if (paragraph.trimmed().isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      QString part = paragraph.mid(line.textStart(), line.textLength());
      while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
      lines << part;
    }
    layout.endLayout();
  }
  return lines;
}

Cell cell(double x, double width, const QFont& font, const QString& text, const QColor& colour = kInk,
          bool alignRight = false) {
  const QFontMetricsF metrics(font);
  Cell c;
  c.x = x;
  c.width = width;
  c.font = font;
  c.colour = colour;
  c.alignRight = alignRight;
  c.lines = wrap(text, font, width);
  c.lineHeight = metrics.lineSpacing();
  c.ascent = metrics.ascent();
  return c;
}

Band band(Kind kind, std::vector<Cell> cells, bool shaded, double padTop, double padBottom, double minHeight = 0) {
  Band b;
  b.kind = kind;
  b.cells = std::move(cells);
  b.shaded = shaded;
  b.padTop = padTop;
  b.padBottom = padBottom;
  b.minHeight = minHeight;
  return b;
}

// Cuts the band so that its first part fits in room; the rest is returned.
// The first part holds at least a line of every cell that has one (a task's
// text never leaves its first required object behind). Forced (at the top of
// a page), it takes that line even where it does not fit, so the layout
// always moves on. Empty when nothing fits without forcing.
std::optional<Band> splitBand(Band& b, double room, bool force) {
  const double textRoom = room - b.padTop - b.padBottom;
  std::vector<int> fits;
  for (const Cell& c : b.cells) {
    int fit = textRoom > 0 ? int(std::floor(textRoom / c.lineHeight + kEpsilon)) : 0;
    if (fit == 0 && !c.lines.isEmpty()) {
      if (!force) return std::nullopt;
      fit = 1;
    }
    fits.push_back(std::min(fit, int(c.lines.size())));
  }
  Band rest = b;
  for (std::size_t i = 0; i < b.cells.size(); ++i) {
    rest.cells[i].lines = b.cells[i].lines.mid(fits[i]);
    b.cells[i].lines = b.cells[i].lines.mid(0, fits[i]);
  }
  if (!b.hasLines()) {
    // No line at all: there is nothing to cut.
    b = std::move(rest);
    return std::nullopt;
  }
  b.minHeight = 0;
  rest.minHeight = 0;
  return rest;
}

// A group of bands: its header, its inner groups or its tasks, its footer.
struct Group {
  Band header;
  std::vector<Group> groups;
  std::vector<Band> tasks;
  Band footer;
  bool keepTogether = false;

  double height() const {
    double h = header.height() + footer.height();
    for (const Group& g : groups) h += g.height();
    for (const Band& t : tasks) h += t.height();
    return h;
  }
  // What must follow the header on its page: the first inner group when it is
  // kept together, else down to the first task.
  double keepWithHeader() const {
    if (!tasks.empty()) {
      // A task that fits on a page is never cut, so all of it; a longer one
      // starts where it is, so its first line.
      const Band& first = tasks.front();
      return first.height() <= kBodyBottom - kBodyTop ? first.height() : first.firstLineHeight();
    }
    if (groups.empty()) return 0;
    const Group& first = groups.front();
    if (first.keepTogether && first.height() <= kBodyBottom - kBodyTop) return first.height();
    return first.header.height() + first.keepWithHeader();
  }
};

class Paginator {
 public:
  explicit Paginator(std::vector<TaskReportDocument::Page>& pages) : pages_(pages) { newPage(); }

  void place(const Group& g) {
    // A group kept together starts a new page when it would fit on one but
    // not in what is left of this one; a longer one simply goes on.
    if (g.keepTogether) {
      const double h = g.height();
      if (h <= kBodyBottom - kBodyTop && h > room() + kEpsilon && !atTop()) newPage();
    }
    place(g.header, g.keepWithHeader());
    for (const Group& inner : g.groups) place(inner);
    for (const Band& task : g.tasks) place(task, 0);
    place(g.footer, 0);
  }

 private:
  bool atTop() const { return y_ <= kBodyTop + kEpsilon; }
  double room() const { return kBodyBottom - y_; }
  void newPage() {
    pages_.emplace_back();
    y_ = kBodyTop;
  }
  void put(const Band& b) {
    pages_.back().bands.push_back({y_, b});
    y_ += b.height();
  }

  void place(Band b, double keepWithNext) {
    // A band that fits on a page goes whole to the next one when this one is
    // full; a taller band starts here and goes on over the next pages.
    const double body = kBodyBottom - kBodyTop;
    const double own = b.height() <= body ? b.height() : b.firstLineHeight();
    const double wanted = std::min(own + keepWithNext, body);
    if (wanted > room() + kEpsilon && !atTop()) newPage();
    while (b.height() > room() + kEpsilon) {
      const bool top = atTop();
      std::optional<Band> rest = splitBand(b, room(), top);
      if (rest) {
        put(b);
        if (!rest->hasLines()) return;  // only the band's frame was left over
        b = std::move(*rest);
      } else if (top) {
        break;  // no line at all: nothing to carry over
      }
      newPage();
    }
    put(b);
  }

  std::vector<TaskReportDocument::Page>& pages_;
  double y_ = kBodyTop;
};

// The bands of one list, from its data.
std::vector<Group> makeGroups(const TaskReportData& data) {
  const QFont outerFont = reportFont(11, true);
  const QFont outerFooterFont = reportFont(9, true);
  const QFont innerFont = reportFont(10, true);
  const QFont innerFooterFont = reportFont(8, false, true);
  const QFont subjectFont = reportFont(10, true);
  const QFont subjectInfoFont = reportFont(8);
  const QFont taskFont = reportFont(10, false, true);
  const QFont objectsFont = reportFont(9);
  const double objectsWidth = kWidth - kObjectsX;

  std::vector<Group> groups;
  for (const ReportOuterGroup& outer : data.groups) {
    Group o;
    o.keepTogether = true;
    o.header = band(Kind::OuterHeader, {cell(mm(2), kWidth - mm(4), outerFont, outer.key)}, true, mm(1.5), mm(1.5), mm(7));
    o.footer = band(Kind::OuterFooter, {cell(mm(2), kWidth - mm(4), outerFooterFont, outer.key)}, true, mm(1), mm(1), mm(5.5));
    for (const ReportInnerGroup& inner : outer.groups) {
      Group i;
      i.header = band(Kind::InnerHeader, {cell(kInnerX, kWidth - kInnerX, innerFont, inner.key)}, false, mm(2), mm(0.5));
      i.footer = band(Kind::InnerFooter, {cell(kInnerX, kWidth - kInnerX, innerFooterFont, inner.key, kGrey)}, false, mm(0.5), mm(2));
      for (const ReportSubject& subject : inner.subjects) {
        Group s;
        s.keepTogether = true;
        // The subject's keywords, with its importance and place beside them.
        QStringList whereParts{subject.importance, subject.lieu};
        whereParts.removeAll(QString());
        const QString where = whereParts.join(QStringLiteral(" - "));
        s.header = band(Kind::SubjectHeader, {cell(kSubjectX, kObjectsX - kSubjectX - kColumnGap, subjectFont, subject.sujet),
                         cell(kObjectsX, objectsWidth, subjectInfoFont, where, kGrey)},
                        false, mm(1.5), mm(0.5));
        for (const ReportTask& task : subject.tasks)
          s.tasks.push_back(band(Kind::Task, {cell(kTaskX, kObjectsX - kTaskX - kColumnGap, taskFont, task.tache),
                                  cell(kObjectsX, objectsWidth, objectsFont, task.objets_requis)},
                                 false, mm(0.5), mm(0.5)));
        s.footer = band(Kind::SubjectFooter, {}, false, 0, 0, mm(1.5));
        i.groups.push_back(std::move(s));
      }
      o.groups.push_back(std::move(i));
    }
    groups.push_back(std::move(o));
  }
  return groups;
}

void drawLine(QPainter& painter, double y) {
  painter.save();
  QPen pen(kInk);
  pen.setWidthF(mm(0.3));
  painter.setPen(pen);
  painter.drawLine(QPointF(0, y), QPointF(kWidth, y));
  painter.restore();
}

void drawText(QPainter& painter, const QFont& font, double y, const QString& text, Qt::Alignment where) {
  const QFontMetricsF metrics(font);
  const double w = metrics.horizontalAdvance(text);
  double x = 0;
  if (where & Qt::AlignHCenter) x = (kWidth - w) / 2;
  if (where & Qt::AlignRight) x = kWidth - w;
  painter.setFont(font);
  painter.setPen(kInk);
  painter.drawText(QPointF(x, y + metrics.ascent()), text);
}

void drawBand(QPainter& painter, const TaskReportDocument::PlacedBand& placed) {
  const Band& b = placed.band;
  if (b.shaded) painter.fillRect(QRectF(0, placed.y, kWidth, b.height()), kShade);
  for (const Cell& c : b.cells) {
    painter.setFont(c.font);
    painter.setPen(c.colour);
    const QFontMetricsF metrics(c.font);
    for (int i = 0; i < c.lines.size(); ++i) {
      const QString& line = c.lines[i];
      if (line.isEmpty()) continue;
      double x = c.x;
      if (c.alignRight) x = c.x + c.width - metrics.horizontalAdvance(line);
      painter.drawText(QPointF(x, placed.y + b.padTop + i * c.lineHeight + c.ascent), line);
    }
  }
}

}  // namespace

double TaskReportDocument::Band::height() const {
  double text = 0;
  for (const Cell& c : cells) text = std::max(text, c.lines.size() * c.lineHeight);
  return std::max(minHeight, padTop + text + padBottom);
}

double TaskReportDocument::Band::firstLineHeight() const {
  double line = 0;
  for (const Cell& c : cells)
    if (!c.lines.isEmpty()) line = std::max(line, c.lineHeight);
  return std::max(minHeight, padTop + line + padBottom);
}

bool TaskReportDocument::Band::hasLines() const {
  return std::any_of(cells.begin(), cells.end(), [](const Cell& c) { return !c.lines.isEmpty(); });
}

double TaskReportDocument::bodyTop() { return kBodyTop; }
double TaskReportDocument::bodyBottom() { return kBodyBottom; }

TaskReportDocument::TaskReportDocument(TaskReportData data) : data_(std::move(data)) { layout(); }

QPageLayout TaskReportDocument::pageLayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter);
}

QString TaskReportDocument::headerTitle(int page, int pages) {
  return QStringLiteral("Quarvo Task List %1/%2").arg(page).arg(pages);
}

QString TaskReportDocument::footerTitle(int page, int pages) {
  return QStringLiteral("QVO Task List %1/%2").arg(page).arg(pages);
}

QString TaskReportDocument::levelText() const { return QStringLiteral("SL : ") + data_.level; }

QString TaskReportDocument::dateText() const { return QLocale::system().toString(data_.date, QLocale::ShortFormat); }

void TaskReportDocument::layout() {
  pages_.clear();
  Paginator paginator(pages_);
  for (const Group& g : makeGroups(data_)) paginator.place(g);
}

void TaskReportDocument::paintPage(QPainter& painter, int index) const {
  const int pages = pageCount();
  const QFont dateFont = reportFont(9);
  const QFont titleFont = reportFont(12, true);
  const QFont labelFont = reportFont(8, true);
  const QFont footerFont = reportFont(8);

  // Page header: the date, the title with N/M, the level; the column label.
  drawText(painter, dateFont, mm(1.5), dateText(), Qt::AlignLeft);
  drawText(painter, titleFont, 0, headerTitle(index + 1, pages), Qt::AlignHCenter);
  drawText(painter, titleFont, 0, levelText(), Qt::AlignRight);
  painter.setFont(labelFont);
  painter.setPen(kInk);
  painter.drawText(QPointF(kObjectsX, mm(10) + QFontMetricsF(labelFont).ascent()), QStringLiteral("Required"));
  drawLine(painter, mm(14.5));

  for (const PlacedBand& placed : pages_[std::size_t(index)].bands) drawBand(painter, placed);

  // Page footer: the date, the title with N/M, the level.
  const double footerTop = kHeight - kFooterHeight + mm(2);
  drawLine(painter, footerTop);
  drawText(painter, footerFont, footerTop + mm(2), dateText(), Qt::AlignLeft);
  drawText(painter, footerFont, footerTop + mm(2), footerTitle(index + 1, pages), Qt::AlignHCenter);
  drawText(painter, footerFont, footerTop + mm(2), levelText(), Qt::AlignRight);
}

bool TaskReportDocument::paint(QPagedPaintDevice& device) const {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // The layout is made for A4's printable area; another paper gets it scaled
  // to fit.
  const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
  const double scale = std::min(area.width() / kWidth, area.height() / kHeight);
  for (int i = 0; i < pageCount(); ++i) {
    if (i > 0 && !device.newPage()) return false;
    painter.save();
    painter.scale(scale, scale);
    paintPage(painter, i);
    painter.restore();
  }
  return painter.end();
}

bool TaskReportDocument::exportPdf(const QString& path, QString* error) const {
  // Written beside the target and renamed over it: a failure leaves no half file.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  bool painted = false;
  {
    QPdfWriter writer(&file);
    writer.setResolution(int(kUnitsPerInch));
    writer.setPageLayout(pageLayout());
    writer.setTitle(QStringLiteral("Quarvo Task List"));
    writer.setCreator(QStringLiteral("Quarvo"));
    painted = paint(writer);
  }
  if (!painted || file.error() != QFileDevice::NoError) {
    if (error) *error = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("The PDF could not be drawn");
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace qvo

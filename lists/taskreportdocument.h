// A task list laid out on A4 pages by our own code: a first pass cuts the
// bands into pages (so every page knows the number of pages), a second draws
// them on any paged device: the preview's printer, a real printer, a PDF file.
//
// Bands, from the outside in: the shaded outer group (place or importance,
// kept on one page where it fits), the inner group's letter or place, the
// subject's keywords in bold (kept together), one band per task (the text in
// italic, its required objects beside it, growing with them), the footers
// that close each group, and on every page its header and footer with the
// date, "N/M" and the level. A band or group taller than a page goes on over
// the next pages, line by line.
#pragma once

#include "lists/taskreport.h"

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QStringList>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace qvo {

class TaskReportDocument {
 public:
  explicit TaskReportDocument(TaskReportData data);

  const TaskReportData& data() const { return data_; }
  // Never less than one: an empty list is one page with its header and footer.
  int pageCount() const { return int(pages_.size()); }
  // A4 portrait, 10 mm margins on every side.
  static QPageLayout pageLayout();

  // "Quarvo Task List N/M" above, "QVO Task List N/M" below.
  static QString headerTitle(int page, int pages);
  static QString footerTitle(int page, int pages);
  // "SL : " and the level.
  QString levelText() const;
  // The date as the user writes it.
  QString dateText() const;

  // Draws every page on the device, scaled to its printable area. False when
  // the device cannot be painted on.
  [[nodiscard]] bool paint(QPagedPaintDevice& device) const;
  // Writes the list to a PDF file, whole or not at all; on failure the
  // system's reason is in *error.
  [[nodiscard]] bool exportPdf(const QString& path, QString* error) const;

  // The layout's unit: 1/1200 inch.
  static constexpr double kUnitsPerInch = 1200.0;
  // Where the bands of a page go, between the page header and footer.
  static double bodyTop();
  static double bodyBottom();

  struct Cell {
    double x = 0;
    double width = 0;
    QFont font;
    QColor colour;
    bool alignRight = false;
    QStringList lines;
    double lineHeight = 0;
    double ascent = 0;
  };
  enum class BandKind { OuterHeader, InnerHeader, SubjectHeader, Task, SubjectFooter, InnerFooter, OuterFooter };
  struct Band {
    BandKind kind = BandKind::Task;
    bool shaded = false;
    double padTop = 0;
    double padBottom = 0;
    double minHeight = 0;
    std::vector<Cell> cells;
    double height() const;
    double firstLineHeight() const;
    bool hasLines() const;
  };
  struct PlacedBand {
    double y;
    Band band;
  };
  struct Page {
    std::vector<PlacedBand> bands;
  };
  const std::vector<Page>& pages() const { return pages_; }

 private:
  void layout();
  void paintPage(QPainter& painter, int index) const;

  TaskReportData data_;
  std::vector<Page> pages_;
};

}  // namespace qvo

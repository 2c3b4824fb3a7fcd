/*
 * Builds the sort text of a results column and remembers the sorted column, so a repeated click
 * turns its direction round.
 */
#include "search/columnsort.h"

QString ResultsSortText(const QString& field, bool descending) {
  const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
  // The code VVVV-NN sorts by its numbers: order number 100 after 99.
  if (field == u"code") return QStringLiteral("volume") + direction + QStringLiteral(",num_ordre") + direction;
  return field + direction;
}

QStringList ResultsNumberTextFields() { return {QStringLiteral("folio")}; }

QString ColumnSort::Click(const QString& field) {
  // After Forget, field_ is empty, so the next click counts as another column and sorts ascending.
  if (field == field_) {
    descending_ = !descending_;
  } else {
    field_ = field;
    descending_ = false;
  }
  return ResultsSortText(field_, descending_);
}

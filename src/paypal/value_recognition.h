#pragma once

#include "paypal/export_layout.h"

#include <string>
#include <vector>

namespace kavrel {

// Data rows that value recognition looks at, at most: enough for the triple and the balance to
// show, little enough that a header in any language costs no noticeable time.
inline constexpr std::size_t value_sample_rows = 200;

// Completes a header that its titles did not recognise (no known title reads as the date or the
// amount, or too few titles are known: a language without a title table) from the values of its
// first data rows: the date, time and time-zone columns, the currency column (three capitals),
// gross, fee and net (three amount columns where gross + fee = net), the balance (the column that
// follows net from row to row, per currency), the transaction ID (17 capitals and digits), the
// balance impact, name and type; without a triple, one amount column that a balance follows per
// currency (the simple download: no fee, no net). Columns found by title stay; those found here
// are marked values. Where they stand as in one of usual_layouts, that layout places the rest
// (position) and what it lacks is absent. The layout counts as recognised when the date, the
// amount and the currency or balance were found; otherwise it is left as it was. rows holds
// each record's fields.
void recognise_by_values(ExportLayout& layout, const std::vector<std::string>& header_fields,
    const std::vector<std::vector<std::string>>& rows);

// Whether a layout as the titles left it is worth looking at the values for.
bool values_may_recognise(const ExportLayout& layout);

} // namespace kavrel

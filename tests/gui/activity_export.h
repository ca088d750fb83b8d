#pragma once

#include "export_rows.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kavrel::testing {

// A booked EUR row; amounts in cents, the balance being the one after the row.
struct Booking {
    std::string date; // DD/MM/YYYY
    std::string name;
    long long gross = 0;
    long long fee = 0;
    long long balance = 0;
};

inline std::string amount_text(long long cents)
{
    const long long magnitude = cents < 0 ? -cents : cents;
    char text[32];
    std::snprintf(
        text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return text;
}

// The English activity export (41 columns, Balance in column 30) of the rows in this order.
inline std::string activity_export(const std::vector<Booking>& rows)
{
    std::string text;
    const auto add_line = [&text](const std::vector<std::string>& fields) {
        for (std::size_t index = 0; index < fields.size(); ++index)
            text += (index > 0 ? ",\"" : "\"") + fields[index] + "\"";
        text += "\r\n";
    };
    std::vector<std::string> titles(1);
    for (const char c : english_activity_titles)
        if (c == ',')
            titles.emplace_back();
        else
            titles.back() += c;
    add_line(titles);
    for (const Booking& row : rows) {
        std::vector<std::string> fields(titles.size());
        fields[0] = row.date;
        fields[1] = "10:00:00";
        fields[2] = "CET";
        fields[3] = row.name;
        fields[4] = "Payment";
        fields[5] = "Completed";
        fields[6] = "EUR";
        fields[7] = amount_text(row.gross);
        fields[8] = amount_text(row.fee);
        fields[9] = amount_text(row.gross + row.fee);
        fields[12] = "TX-" + row.name;
        fields[25] = "INV-" + row.name;
        fields[29] = amount_text(row.balance);
        fields[40] = row.gross < 0 ? "Debit" : "Credit";
        add_line(fields);
    }
    return text;
}

// Oldest first, over three months, each balance following from the one before.
inline const std::vector<Booking> bookings {
    { "28/02/2023", "Carol", 250, 0, 250 },
    { "15/03/2023", "Bob", 10000, -250, 10000 },
    { "31/03/2023", "Alice", -1000, 0, 9000 },
    { "02/04/2023", "Dave", 2000, -80, 10920 },
};

} // namespace kavrel::testing

/*
 * Builds the sink that writes the chosen output format, giving the camt.053 and OFX writers the
 * UTC time at which they are created.
 */
#include "convert/statement_sinks.h"

#include "formats/camt_writer.h"
#include "formats/ofx_writer.h"
#include "mt940/mt940_sink.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kavrel {

namespace {

    // The present moment in UTC, as strftime writes it with format.
    std::string now_utc(const char* format)
    {
        const std::time_t now
            = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        // Must hold the longer form used below, 19 characters as in 2024-03-05T14:07:09, plus the
        // terminating zero.
        char text[32] {};
        std::strftime(text, sizeof text, format, std::gmtime(&now));
        return text;
    }

} // namespace

std::unique_ptr<StatementSink> make_statement_sink(
    const ConversionSettings& settings, const MessageTexts& texts)
{
    switch (settings.output_format) {
    case output_camt053:
        return std::make_unique<CamtWriter>(settings, texts, now_utc("%Y-%m-%dT%H:%M:%S"));
    case output_ofx:
        return std::make_unique<OfxWriter>(settings, texts, now_utc("%Y%m%d%H%M%S"));
    // Any other value also gives MT940, so the caller never gets a null sink.
    default:
        return std::make_unique<Mt940Sink>(settings, texts);
    }
}

} // namespace kavrel

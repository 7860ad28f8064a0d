/*
 * Fetches the central bank's XML rates file and turns it into a snapshot holding a dollar and a
 * euro rate. The fetch coroutine downloads the body, hands it to a worker thread that scans it
 * once for the two selling texts, and then checks and converts those texts back on the awaiting
 * side. A failure on the worker travels back as an exception pointer inside the reading and is
 * thrown again there, so callers see one kind of outcome: a complete snapshot or an exception.
 */
#include "features/exchange_rates/services/tcmb_exchange_rate_service.h"
#include "features/features_namespace.h"

#include "core/utils/installation_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/format_exception.h"
#include "features/exchange_rates/constants/exchange_rate_constants.h"
#include "features/exchange_rates/exchange_rates_errors.h"
#include "features/exchange_rates/utils/exchange_rate_parser.h"

#include <QCoroFuture>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace features::exchange_rates {

namespace {

const QString kUsd = QStringLiteral("USD");
const QString kEur = QStringLiteral("EUR");

// The clock counts microseconds and Qt wants milliseconds, so the division by 1000 drops the
// fraction: 1500999 becomes 1500.
QDateTime utcNow()
{
    return QDateTime::fromMSecsSinceEpoch(AppClock::instance().nowMicroseconds() / 1000, Qt::UTC);
}

} // namespace

// The host is read from the settings once, at construction; this object keeps that address for its
// whole life.
TcmbExchangeRateService::TcmbExchangeRateService()
    : TcmbExchangeRateService(QUrl(QStringLiteral("https://%1/")
                                       .arg(core::InstallationSettings::current().centralBankRatesHost)))
{
}

TcmbExchangeRateService::TcmbExchangeRateService(QUrl baseUrl)
    : baseUrl_(std::move(baseUrl))
    , client_(ExchangeRateConstants::kRequestLimit, ExchangeRateConstants::kMaxTcmbBodyBytes)
{
}

QCoro::Task<ExchangeRateSnapshot> TcmbExchangeRateService::fetchForexSellingRates()
{
    // Standard URL resolution applies: for a relative reference, a base path without a trailing
    // slash loses its last segment.
    const QUrl url = baseUrl_.resolved(QUrl(ExchangeRateConstants::kTcmbTodayPath));
    auto request = client_.get(url);
    const ExchangeRateHttpClient::Response response = co_await request;
    if (response.status != 200)
        throw ExchangeRateRequestException(QStringLiteral("TCMB request failed with status ")
                                           + QString::number(response.status));
    QCoro::Task<Reading> reading = readOffTheUiThread(response.body);
    const Reading read = co_await std::move(reading);
    // This must come before the texts are used. A failed reading has both texts unset, so without
    // the rethrow a broken file would be reported as a missing dollar rate.
    if (read.failure)
        std::rethrow_exception(read.failure);
    const ForexSelling &selling = read.selling;
    ExchangeRateSnapshot snapshot;
    // Both rates are required: a missing or invalid euro rate throws and discards the dollar rate
    // already read.
    snapshot.usdRate = requireRate(selling.usd, kUsd);
    snapshot.eurRate = requireRate(selling.eur, kEur);
    snapshot.fetchedAt = utcNow();
    snapshot.usdSource = ExchangeRateSource::tcmb;
    snapshot.eurSource = ExchangeRateSource::tcmb;
    co_return snapshot;
}

// The bytes are taken by value and moved into the lambda, so the worker owns what it reads and
// does not depend on the caller's response staying alive.
QCoro::Task<TcmbExchangeRateService::Reading> TcmbExchangeRateService::readOffTheUiThread(QByteArray xml)
{
    // A broken or hostile file may cost the worker its time budget, never the window its frames.
    QFuture<Reading> future = QtConcurrent::run([xml = std::move(xml)]() {
        Reading reading;
        try {
            // The deadline is created inside the lambda, so the budget starts when the worker
            // starts, not while the job waits for a free thread.
            reading.selling = readForexSelling(xml, QDeadlineTimer(ExchangeRateConstants::kTcmbReadBudget));
        } catch (...) {
            // The future delivers a Reading in both cases; on failure `selling` keeps its two
            // unset texts.
            reading.failure = std::current_exception();
        }
        return reading;
    });
    co_return co_await future;
}

TcmbExchangeRateService::ForexSelling TcmbExchangeRateService::readForexSelling(const QByteArray &xml,
                                                                               QDeadlineTimer deadline)
{
    // One frame per open element. A "Currency" frame remembers which rate it stands for (only
    // the first element of each code counts); its first direct "ForexSelling" child collects
    // every piece of text below it.
    struct Frame {
        bool isCurrency = false;
        std::optional<QString> *target = nullptr; // the rate this currency supplies, if any
        bool sawForexSelling = false;
        bool collecting = false;
    };

    // The frames' `target` pointers lead into this object, not into the stack, so they stay valid
    // when the vector grows and moves its frames.
    ForexSelling found;
    bool usdClaimed = false;
    bool eurClaimed = false;
    std::vector<Frame> stack;
    // Negative means no text is being collected. Otherwise it is the index the open "ForexSelling"
    // frame gets on the stack: 2 when it sits in a "Currency" under the root element.
    int collectingDepth = -1;
    QString collected;
    std::optional<QString> *collectingInto = nullptr;

    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // Tested once per token, before the next one is read.
        if (deadline.hasExpired())
            throw FormatException(QStringLiteral("TCMB rates file took too long to read"));
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD
            && (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY")))) {
            // A rates file has no use for entities of its own, and declaring them is the one way
            // a file could make the reader expand text without bound. External entities and
            // document types are never fetched.
            throw FormatException(QStringLiteral("TCMB rates file declares entities"));
        }
        if (token == QXmlStreamReader::StartElement) {
            Frame frame;
            const QStringView name = reader.name();
            // The parent frame must be a "Currency", so a "ForexSelling" nested deeper is ignored,
            // as is a second one in the same currency or one met while text is already being
            // collected.
            if (collectingDepth < 0 && name == QLatin1String("ForexSelling") && !stack.empty()
                && stack.back().isCurrency && !stack.back().sawForexSelling) {
                stack.back().sawForexSelling = true;
                // Without a target the currency is neither dollar nor euro, or repeats a code
                // already claimed, and its text is skipped.
                if (stack.back().target) {
                    frame.collecting = true;
                    collectingDepth = int(stack.size());
                    collectingInto = stack.back().target;
                    collected.clear();
                }
            }
            if (name == QLatin1String("Currency")) {
                frame.isCurrency = true;
                const QXmlStreamAttributes attributes = reader.attributes();
                // "CurrencyCode" is consulted only when "Kod" is absent; an empty "Kod" still wins
                // and matches no currency.
                const QString code = attributes.hasAttribute(QLatin1String("Kod"))
                    ? attributes.value(QLatin1String("Kod")).toString()
                    : attributes.value(QLatin1String("CurrencyCode")).toString();
                // The code is claimed at the opening tag, before it is known whether a rate
                // follows. If the first USD element has no "ForexSelling", a later USD element
                // does not stand in for it.
                if (code == kUsd && !usdClaimed) {
                    usdClaimed = true;
                    frame.target = &found.usd;
                } else if (code == kEur && !eurClaimed) {
                    eurClaimed = true;
                    frame.target = &found.eur;
                }
            }
            stack.push_back(frame);
        } else if (token == QXmlStreamReader::Characters) {
            // Text can arrive in several pieces and from nested elements, so it is appended: "41."
            // followed by a child holding "25" gives "41.25".
            if (collectingDepth >= 0)
                collected += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.empty()) {
                // The flag on the frame, not the element's name, marks the end of collecting, so
                // closing a nested child leaves it running. An empty element stores an empty text,
                // which requireRate refuses.
                if (stack.back().collecting) {
                    *collectingInto = collected;
                    collectingDepth = -1;
                    collectingInto = nullptr;
                }
                stack.pop_back();
            }
        }
    }
    // The loop also ends on a parse error, so this check keeps rates found before the damage in a
    // truncated file from being returned.
    if (reader.hasError())
        throw FormatException(QStringLiteral("Invalid TCMB rates file: ") + reader.errorString());
    return found;
}

// An unset text (no such currency, or no "ForexSelling" in it) and a blank one give the same
// error, naming the currency. Text that is present but not a usable number fails in the parser
// with its own message.
double TcmbExchangeRateService::requireRate(const std::optional<QString> &text, const QString &code)
{
    if (!text || text->trimmed().isEmpty())
        throw FormatException(QStringLiteral("TCMB ForexSelling not found for ") + code);
    return ExchangeRateParser::parseTcmbForexSelling(*text);
}

} // namespace features::exchange_rates

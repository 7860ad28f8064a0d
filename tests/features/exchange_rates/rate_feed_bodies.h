/*
 * Builds exchange-rate answers as byte arrays, XML for one feed and JSON for the other, with rates
 * chosen by the caller or fixed for a special case. The XML variants take their currency blocks
 * from currencyElement and wrap them with tcmbDocument, so a change to either helper reaches them
 * all. Text is joined exactly as passed, without escaping, so callers must hand over valid markup.
 */
#pragma once

#include <QByteArray>

// Answers of the two feeds in the shape the real services send.
namespace ratefeeds {

// The caller's rate goes into ForexSelling alone; the other three prices stay at 1.0000, so a
// reader that takes the wrong field gives 1 instead of the expected rate.
inline QByteArray currencyElement(const QByteArray &attributes, const QByteArray &name,
                                  const QByteArray &forexSelling)
{
    return "\t<Currency CrossOrder=\"0\" " + attributes + ">\n"
           "\t\t\t<Unit>1</Unit>\n"
           "\t\t\t<Isim>" + name + "</Isim>\n"
           "\t\t\t<CurrencyName>" + name + "</CurrencyName>\n"
           "\t\t\t<ForexBuying>1.0000</ForexBuying>\n"
           "\t\t\t<ForexSelling>" + forexSelling + "</ForexSelling>\n"
           "\t\t\t<BanknoteBuying>1.0000</BanknoteBuying>\n"
           "\t\t\t<BanknoteSelling>1.0000</BanknoteSelling>\n"
           "\t\t\t<CrossRateUSD/>\n"
           "\t\t\t<CrossRateOther/>\n"
           "\t</Currency>\n";
}

// The prolog lands after the XML declaration and before the root element, the one place where XML
// allows a DOCTYPE.
inline QByteArray tcmbDocument(const QByteArray &currencies, const QByteArray &prolog = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<?xml-stylesheet type=\"text/xsl\" href=\"isokur.xsl\"?>\n" + prolog +
           "<Tarih_Date Tarih=\"14.12.2026\" Date=\"12/14/2026\"  Bulten_No=\"2026/238\" >\n" + currencies +
           "</Tarih_Date>\n";
}

inline QByteArray tcmbXml(const QByteArray &usd, const QByteArray &eur)
{
    return tcmbDocument(currencyElement("Kod=\"USD\" CurrencyCode=\"USD\"", "US DOLLAR", usd)
                        + currencyElement("Kod=\"AUD\" CurrencyCode=\"AUD\"", "AUSTRALIAN DOLLAR", "23.10")
                        + currencyElement("Kod=\"EUR\" CurrencyCode=\"EUR\"", "EURO", eur));
}

// The first USD block holds two spaces as its selling rate and the second holds 36.50, so the code
// alone does not identify a usable block.
inline QByteArray tcmbXmlEmptyFirstUsd()
{
    return tcmbDocument(currencyElement("Kod=\"USD\" CurrencyCode=\"USD\"", "US DOLLAR", "  ")
                        + currencyElement("Kod=\"USD\" CurrencyCode=\"USD\"", "US DOLLAR", "36.50")
                        + currencyElement("Kod=\"EUR\" CurrencyCode=\"EUR\"", "EURO", "39.50"));
}

inline QByteArray tcmbXmlCurrencyCodeOnly(const QByteArray &usd, const QByteArray &eur)
{
    return tcmbDocument(currencyElement("CurrencyCode=\"USD\"", "US DOLLAR", usd)
                        + currencyElement("CurrencyCode=\"EUR\"", "EURO", eur));
}

inline QByteArray tcmbXmlWithEntities()
{
    return tcmbDocument(currencyElement("Kod=\"USD\" CurrencyCode=\"USD\"", "&a;", "36.50")
                            + currencyElement("Kod=\"EUR\" CurrencyCode=\"EUR\"", "EURO", "39.50"),
                        "<!DOCTYPE Tarih_Date [\n<!ENTITY a \"aaaaaaaaaa\">\n]>\n");
}

inline QByteArray oversizedTcmbXml()
{
    QByteArray padding;
    // One filler block is 332 bytes, so 12000 of them add 3,984,000 bytes after the two real
    // rates.
    for (int i = 0; i < 12000; ++i)
        padding += currencyElement("Kod=\"XXX\"", "FILLER", "1.00");
    return tcmbDocument(currencyElement("Kod=\"USD\"", "US DOLLAR", "36.50")
                        + currencyElement("Kod=\"EUR\"", "EURO", "39.50") + padding);
}

// A file padded with other currencies to just under `limit` bytes: a bigger day than the bank
// has ever sent, still read.
inline QByteArray largeTcmbXml(qint64 limit)
{
    const QByteArray filler = currencyElement("Kod=\"XXX\"", "FILLER", "1.00");
    const QByteArray rates = currencyElement("Kod=\"USD\"", "US DOLLAR", "36.50")
        + currencyElement("Kod=\"EUR\"", "EURO", "39.50");
    // What the limit leaves beside the two real rates. The division below rounds down, so the
    // result never passes a limit that fits the bare document and stays less than one 332-byte
    // block short of it. With 1000 bytes of room, three blocks (996 bytes) are added.
    const qint64 room = limit - tcmbDocument(rates).size();
    return tcmbDocument(rates + filler.repeated(room / filler.size()));
}

// The rate is inserted unquoted: 36.5 becomes a JSON number, and a caller who wants a string must
// pass the quotes too.
inline QByteArray jsonRate(const QByteArray &rate)
{
    return "{\"amount\":1.0,\"base\":\"USD\",\"date\":\"2026-12-14\",\"rates\":{\"TRY\":" + rate + "}}";
}

} // namespace ratefeeds

#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kestrel {

// The similar-name search that both the server and the client's local path run before a
// new customer (or contact) is saved: place names and common words are cut out of the
// searched name, then every row whose value shares a part of at least 4 GBK bytes with
// what is left is reported, 45 at most. The database reading is the caller's; these are
// the rules.
class SimilarNames
{
public:
    static constexpr int kMaxHits = 45;
    static constexpr qsizetype kMinimumCommonBytes = 4;

    // The 49 common words, in the order they are cut.
    static const QStringList& noiseWords();

    struct Stripped
    {
        QString remainder;
        QStringList ignored;
    };

    // Cuts from name, in this order: for each area row its country, province and city (a
    // non-empty value that occurs: its first occurrence), then each noise word that occurs.
    // Every value cut is listed in ignored, in cutting order.
    static Stripped stripIgnoredWords(const QString& name, const QList<QStringList>& areaRows);

    // Collects hits row by row.
    class Collector
    {
    public:
        explicit Collector(const QString& remainder) : m_remainder(remainder) {}

        // Considers one row's value; false once the list is full (the scan may stop).
        bool offer(const QString& value);
        bool isFull() const { return m_hits.size() >= kMaxHits; }
        const QStringList& hits() const { return m_hits; }

    private:
        QString m_remainder;
        QStringList m_hits;
    };

    // The report: every line followed by CR LF.
    static QString composeReport(const QStringList& hits, const QStringList& ignored);

    // The whole search: strip the name, offer the values that nextValue hands out (it
    // returns false when the rows are exhausted) until 45 hits, compose the report.
    static QString search(const QString& name, const QList<QStringList>& areaRows,
                          const std::function<bool(QString*)>& nextValue);

    // The reply as the server sends it and as the client reads it.
    static QString scrambleReply(const QString& report);
    static QString unscrambleReply(const QString& reply);
};

} // namespace kestrel

/*
 * Strips a name down to its distinctive part and reports the stored values that resemble it.
 * search() runs the whole path: place names and noise words are cut, the remainder goes into a
 * Collector, values are pulled one at a time through the caller's callback, and the hits and cut
 * words become the report. Scrambling is a separate step that search() does not take, so its
 * result is plain text.
 */
#include "SimilarNames.h"

#include "GbkText.h"
#include "TextScrambler.h"
#include "TextSearch.h"

namespace kestrel {

namespace {

// Cuts a single occurrence and tells whether it did. The empty test is needed because indexOf()
// finds an empty string at 0, which would list blank area fields as ignored words.
bool cutFirst(QString& text, const QString& word)
{
    if (word.isEmpty())
        return false;
    const qsizetype at = text.indexOf(word);
    if (at < 0)
        return false;
    text.remove(at, word.size());
    return true;
}

} // namespace

const QStringList& SimilarNames::noiseWords()
{
    // Order matters, as each cut works on what the earlier ones left and joins the text on both
    // sides of the gap.
    static const QStringList words{
        QStringLiteral("有限"),  QStringLiteral("公司"), QStringLiteral("电子"),
        QStringLiteral("电脑"),  QStringLiteral("先生"), QStringLiteral("小姐"),
        QStringLiteral("女士"),  QStringLiteral("科技"), QStringLiteral("计算机"),
        QStringLiteral("网络"),  QStringLiteral("软件"), QStringLiteral("印刷"),
        QStringLiteral("超市"),  QStringLiteral("条码"), QStringLiteral("工业"),
        QStringLiteral("工程"),  QStringLiteral("通信"), QStringLiteral("服装"),
        QStringLiteral("机械"),  QStringLiteral("材料"), QStringLiteral("电器"),
        QStringLiteral("运输"),  QStringLiteral("五金"), QStringLiteral("中心"),
        QStringLiteral("实业"),  QStringLiteral("外贸"), QStringLiteral("出版社"),
        QStringLiteral("贸易"),  QStringLiteral("技术"), QStringLiteral("制造"),
        QStringLiteral("针织"),  QStringLiteral("皮具"), QStringLiteral("制衣"),
        QStringLiteral("国际"),  QStringLiteral("投资"), QStringLiteral("化工"),
        QStringLiteral("用品"),  QStringLiteral("集团"), QStringLiteral("空调"),
        QStringLiteral("汽车"),  QStringLiteral("商贸"), QStringLiteral("管理"),
        QStringLiteral("办公"),  QStringLiteral("设备"), QStringLiteral("制品"),
        QStringLiteral("物流"),  QStringLiteral("物业"), QStringLiteral("运动"),
        QStringLiteral("办事处")};
    return words;
}

SimilarNames::Stripped SimilarNames::stripIgnoredWords(const QString& name,
                                                       const QList<QStringList>& areaRows)
{
    // With an area row holding 北京, the name 北京甲乙电子有限公司 loses 北京, then 有限, 公司 and 电子, which leaves
    // 甲乙.
    Stripped result{name, {}};
    for (const QStringList& row : areaRows) {
        for (const QString& place : row) {
            // A place that stands in several rows is tried once per row, so a second occurrence in
            // the name can be cut as well.
            if (cutFirst(result.remainder, place))
                result.ignored.append(place);
        }
    }
    for (const QString& word : noiseWords()) {
        if (cutFirst(result.remainder, word))
            result.ignored.append(word);
    }
    return result;
}

bool SimilarNames::Collector::offer(const QString& value)
{
    if (isFull())
        return false;
    // Lengths count in GBK bytes, where a Chinese character takes two, so two shared characters
    // are enough. A shorter remainder cannot reach the minimum and skips the comparison.
    if (GbkText::byteLength(m_remainder) >= kMinimumCommonBytes &&
        !LongestCommonPart(m_remainder, value, kMinimumCommonBytes).isEmpty())
        m_hits.append(value);
    // Tells whether there is room for more, not whether this value was a hit.
    return !isFull();
}

QString SimilarNames::composeReport(const QStringList& hits, const QStringList& ignored)
{
    QStringList lines;
    if (hits.isEmpty()) {
        lines << QStringLiteral("没有找到相似的结果");
        if (!ignored.isEmpty())
            lines << QStringLiteral("..................") << QStringLiteral("被忽略的关键字如下:")
                  << ignored;
    } else {
        lines << QStringLiteral("相似结果如下:") << hits;
        if (!ignored.isEmpty())
            lines << QStringLiteral("...................") << QStringLiteral("被忽略的关键字如下:")
                  << ignored;
    }
    QString report;
    for (const QString& line : lines)
        report += line + QLatin1String("\r\n");
    return report;
}

QString SimilarNames::search(const QString& name, const QList<QStringList>& areaRows,
                             const std::function<bool(QString*)>& nextValue)
{
    const Stripped stripped = stripIgnoredWords(name, areaRows);
    Collector collector(stripped.remainder);
    QString value;
    // The full test comes first, so no further row is fetched after the last hit that fits.
    while (!collector.isFull() && nextValue(&value))
        collector.offer(value);
    return composeReport(collector.hits(), stripped.ignored);
}

QString SimilarNames::scrambleReply(const QString& report)
{
    return ScrambleText(report, ScrambleKeys::kLikeNameReplyKey);
}

QString SimilarNames::unscrambleReply(const QString& reply)
{
    // Must use the same key as scrambleReply(), or the client cannot read the report.
    return UnscrambleText(reply, ScrambleKeys::kLikeNameReplyKey);
}

} // namespace kestrel

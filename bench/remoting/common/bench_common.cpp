// The routines that run once per row or per request on the server: the similar-name scan
// over a customer table and the request decode plus SQL build of a named query.
#include "NamedQueryRequest.h"
#include "NamedQueryText.h"
#include "SimilarNames.h"

#include <benchmark/benchmark.h>

using namespace kestrel;

namespace {

// The three divisors make the name parts change at different speeds, and the number at the end
// keeps every name distinct. For i = 100 the indexes are 10, 14 and 3, which gives 实业物流电子有限公司100.
QStringList customerNames(int count)
{
    const QStringList parts{"华强", "赛格", "科技", "电子", "贸易", "深圳", "东方", "新世纪",
                            "宏达", "信息", "实业", "国际", "创新", "百货", "物流"};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        names.append(parts[i % parts.size()] + parts[(i / 7) % parts.size()] +
                     parts[(i / 31) % parts.size()] + QStringLiteral("有限公司%1").arg(i));
    }
    return names;
}

// A search that finds nothing reads every row: the worst case of the scan.
void BM_SimilarNameScan(benchmark::State& state)
{
    const QStringList rows = customerNames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Starts at zero in each iteration, so every search reads the whole list again. The
        // callback hands out one row per call and returns false once the rows are used up.
        int read = 0;
        const QString report =
            SimilarNames::search(QStringLiteral("北京龙腾飞跃咨询服务有限公司"),
                                 {{"中国", "北京市", "北京"}}, [&](QString* value) {
                                     if (read >= rows.size())
                                         return false;
                                     *value = rows[read++];
                                     return true;
                                 });
        benchmark::DoNotOptimize(report);
    }
    // Counts rows, so the rate reads as names scanned per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SimilarNameScan)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DecodeAndBuild(benchmark::State& state)
{
    NamedQueryRequest request;
    request.queryName = QStringLiteral("pmx_CustManage");
    // Six fields for the six values below, matched by position. Cust_Date appears twice, once for
    // each end of the range, and the operator is written onto the field name.
    request.condFields = QStringLiteral("%Cust_Name%,Cust_Area_City,Cust_Date>=,Cust_Date<=,"
                                        "User_Sale_Man.User_Sale_Man_Namein,Cust_Valid");
    request.condValues = {QStringLiteral("华强"),
                          QStringLiteral("深圳"),
                          QStringLiteral("2008-01-01"),
                          QStringLiteral("2008-12-31"),
                          QStringLiteral("'张三','李四','王五'"),
                          true};
    request.paramNames = QStringLiteral("&right_module_id,&user_sale_man_id");
    // The values bring their own SQL quotes, and their names are the ones the template below uses.
    request.paramValues = {QStringLiteral("'A1'"), QStringLiteral("'B2'")};
    QString wire;
    // Encoded once outside the loop: only decoding and building, the server's share of the work,
    // are timed.
    NamedQueryRequestCodec::Encode(request, &wire);
    const QString sqlTemplate = QStringLiteral(
        "select * from Customers left join User_Sale_Man on Customers.User_Sale_Man_ID="
        "User_Sale_Man.User_Sale_Man_ID @where and Customers.Right_Module_ID=&right_module_id "
        "or Customers.User_Sale_Man_ID=&user_sale_man_id order by Cust_Name");
    for (auto _ : state) {
        // New objects in each iteration, so that no list or text from the previous round is
        // reused.
        NamedQueryRequest decoded;
        QString sql;
        NamedQueryRequestCodec::Decode(wire, &decoded);
        BuildNamedQuerySQL(sqlTemplate, decoded, &sql);
        benchmark::DoNotOptimize(sql);
    }
}
BENCHMARK(BM_DecodeAndBuild)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

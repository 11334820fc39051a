// A keystroke in the name box of the product picker and of the stock window over 20,000
// products: the list is filtered again from scratch (target: within 30 ms). The products
// live in a local client's SQLite database.
#include "../../../tests/client/core/RightsFixture.h"

#include <AreaModuleRegistry.h>
#include <DM_Goods.h>
#include <DataSet.h>
#include <Goods_ChangeStorage.h>
#include <KestrelApplication.h>
#include <SelectGoods.h>

#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

// Product numbers run from 0 to 19999; fill() builds both the ids and the names from them.
constexpr int kProducts = 20000;
// Not owned: main points it at its own client before goods() is first called and clears it before
// that client is destroyed.
rightsfixture::LocalClient* local = nullptr;

TDM_GoodsForm* goods()
{
    return local->form->findAreaModule<TDM_GoodsForm>("DM_GoodsForm");
}

// Seeds the types and products inside one transaction, so SQLite commits once instead of once per
// row. A failed product insert or commit returns false, and main then stops before any timing.
bool fill(QSqlDatabase db)
{
    QSqlQuery q(db);
    db.transaction();
    for (int t = 0; t < 20; ++t)
        q.exec(
            QStringLiteral("insert into Product_Type values ('T%1', '-1', '类别%1', null)").arg(t));
    q.prepare("insert into Product (Product_ID, Product_Type_ID, Product_Name, Product_Unit, "
              "Product_Storage, Sale_Standard_Price) values (?, ?, ?, '个', ?, 1.5)");
    // Values are bound in the order of the placeholders. For i = 123 the row is P123, type T3,
    // name 螺栓规格123号, storage 23; each of the 20 types gets 1,000 products.
    for (int i = 0; i < kProducts; ++i) {
        q.addBindValue(QStringLiteral("P%1").arg(i));
        q.addBindValue(QStringLiteral("T%1").arg(i % 20));
        q.addBindValue(QStringLiteral("螺栓规格%1号").arg(i));
        q.addBindValue(i % 100);
        if (!q.exec())
            return false;
    }
    return db.commit();
}

// Types one more character or takes it back, as a user at the keyboard.
void typeInto(benchmark::State& state, QLineEdit* box)
{
    // Each longer text occurs in fewer names: 20,000, then 11,111, 1,111 and 111 (123, 1230 to
    // 1239, 12300 to 12399).
    const QStringList texts{QStringLiteral("螺"), QStringLiteral("螺栓规格1"),
                            QStringLiteral("螺栓规格12"), QStringLiteral("螺栓规格123")};
    int i = 0;
    // The index wraps from the longest text to the shortest, so consecutive texts differ;
    // QLineEdit emits no textChanged when the text stays the same.
    for (auto _ : state)
        box->setText(texts[i++ % texts.size()]);
}

void BM_PickerKeystroke(benchmark::State& state)
{
    // Building, wiring and showing the picker stay outside the timed loop.
    TSelectGoodsForm picker(local->form.get());
    picker.SourceData = goods()->products();
    picker.ItemKind = 0;
    picker.ActionCode = 0;
    picker.show();
    typeInto(state, picker.nameBox());
    picker.reject();
}
BENCHMARK(BM_PickerKeystroke)->Unit(benchmark::kMillisecond);

void BM_StockWindowKeystroke(benchmark::State& state)
{
    TGoods_ChangeStorageForm window(local->form.get());
    window.show();
    typeInto(state, window.productNameBox());
    window.close();
}
BENCHMARK(BM_StockWindowKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrelApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    AreaModuleRegistry::registerModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
    rightsfixture::LocalClient client;
    if (!client.ok() || !fill(client.db())) {
        fprintf(stderr, "no database\n");
        return 1;
    }
    local = &client;
    // The products are opened here so that the first timed keystroke does not pay for loading
    // them.
    goods()->openIfClosed(*goods()->products());
    benchmark::RunSpecifiedBenchmarks();
    local = nullptr;
    return 0;
}

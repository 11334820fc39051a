#include "SalesWindows.h"

#include "AreaModuleRegistry.h"
#include "AreaOpeners.h"
#include "CompetitorManage.h"
#include "CustAnalyse.h"
#include "DM_Analyse.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "GoodsManage.h"
#include "Goods_ChangeStorage.h"
#include "SelectGoods.h"
#include "WindowRegistry.h"

#include <QPointer>

namespace {

// The client whose goods module the picker reads: the one that made the module last (a
// change of user makes a new one).
QPointer<TDM_ClientForm>& pickerClient()
{
    static QPointer<TDM_ClientForm> client;
    return client;
}

} // namespace

void RegisterSalesWindows()
{
    AreaModuleRegistry::registerModule(QStringLiteral("DM_GoodsForm"),
                                       [](TDM_ClientForm& client, QObject* parent) {
                                           pickerClient() = &client;
                                           return new TDM_GoodsForm(client, parent);
                                       });
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    WindowRegistry::registerWindow<TCustAnalyseForm>(11);
    WindowRegistry::registerWindow<TGoodsManageForm>(22);
    WindowRegistry::registerWindow<TGoods_ChangeStorageForm>(23);
    WindowRegistry::registerWindow<TCompetitorManageForm>(3);
    AreaOpeners::pickGoods = [](QWidget* parent, kestrel::DataSet& source, int itemKind) {
        TDM_ClientForm* client = pickerClient();
        if (!client)
            return false;
        TSelectGoodsForm picker(client, parent);
        picker.SourceData = &source;
        picker.ItemKind = itemKind;
        picker.ActionCode = 0;
        picker.exec();
        return picker.Picked;
    };
}

#pragma once

#include <QString>

#include <functional>

// The conditions, checks and calculations of the goods windows, apart from any widget.
// Check functions return the message for the information dialog, or an empty text when
// the input passes; the first failing rule wins.
class GoodsRules
{
public:
    // The custom caption of a field (its data label's text).
    using Caption = std::function<QString(const QString& field)>;

    // --- product types --------------------------------------------------------------
    // trimmedName: the typed name; duplicates: rows of that name other than this one.
    static QString checkProductType(const QString& trimmedName, int duplicates,
                                    const Caption& caption);
    // The parent of a new type: the current type's key when a node below the root is
    // selected, else the top level "-1".
    static QString parentOfNewType(bool nodeBelowRoot, const QString& currentTypeId);
    // The filter expression that lists the type's own products only.
    static QString typeFilter(const QString& typeId);
    static QString deleteTypeQuestion(const QString& typeCaption, const QString& typeName,
                                      const QString& productCaption);
    static QString typeHasProductsText(const QString& typeCaption, const QString& productCaption);

    // --- products -------------------------------------------------------------------
    // The texts of the number boxes, in check order.
    struct ProductInput
    {
        QString name;
        QString typeText;
        QString stockTiptopPrice;
        QString stockStandardPrice;
        QString saleLowestPrice;
        QString saleStandardPrice;
        QString lowestStorage;
        QString tiptopStorage;
    };
    // Without the name check against the stored products (duplicatesOf runs only when
    // every other rule passed, so a wrong box costs no server call).
    static QString checkProduct(const ProductInput& input, const Caption& caption,
                                const std::function<int(const QString& name)>& duplicatesOf);
    static QString deleteProductQuestion(const QString& productCaption, const QString& productName);

    // --- stock adjustments ----------------------------------------------------------
    enum class Operation
    {
        None,
        Increase,
        Decrease
    };
    static QString checkAdjustment(Operation operation, int quantity, double stockBefore,
                                   const QString& reason);
    // The signed change the adjustment stores.
    static double adjustmentCount(Operation operation, int quantity);

    // --- filters --------------------------------------------------------------------
    // The list entry that stands for no filter.
    static QString allEntry() { return QStringLiteral("[全部]"); }
    // A choice list's text that filters: neither empty nor "[全部]".
    static bool isChoice(const QString& text);
    // Product page of the stock window and the product picker: the type text contained in
    // the row's type name, the name text in the row's name (exact letter case).
    static bool productPasses(const QString& typeText, const QString& nameText,
                              const QString& rowTypeName, const QString& rowName);
    // History page of the stock window.
    static bool adjustmentPasses(const QString& dateText, const QString& operatorText,
                                 const QString& nameText, const QString& rowDate,
                                 const QString& rowOperator, const QString& rowName);
};

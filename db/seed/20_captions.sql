-- Document-number prefixes. The captions of every table and field are not
-- listed here: the installer writes DB_Info from the schema's captions.

INSERT INTO Base_OrderPrefix (Base_OrderPrefixName, Base_OrderPrefixCaption, Base_OrderPrefixDefaultText,
                              Base_OrderPrefixCurrentText, Base_OrderPrefixLength) VALUES
    ('Cust_Expenses', '费用单', 'FY', 'FY', 6),
    ('Cust_Contract', '合同', 'HT', 'HT', 6),
    ('Sale_Order', '销售单', 'XS', 'XS', 6),
    ('Stock_Order', '采购单', 'CG', 'CG', 6);

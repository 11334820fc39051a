-- Captions that name no column: the contract grid titles its contact person
-- and its owner with them.
INSERT INTO DB_Info (db_info_id, DB_Info_FieldName, DB_Info_DefaultCaption, DB_Info_CurrentCaption,
                     DB_Info_TableName, DB_Info_TableCaption, DB_Info_TableCurCaption) VALUES
    ('{{id:DB_Info/Cust_Contract_Bond_Man_Name}}', 'Cust_Contract_Bond_Man_Name', '客户负责人', '客户负责人',
     'Cust_Contract', '合同管理', '合同管理'),
    ('{{id:DB_Info/Cust_ContractUser_Sale_Man_Name}}', 'Cust_ContractUser_Sale_Man_Name', '负责人', '负责人',
     'Cust_Contract', '合同管理', '合同管理');

-- Named queries of the custom captions and the document-number prefixes.

-- Caption rows of fields.
-- name: CustomFieldName
-- before-login
select * from (
    select db_info_id, DB_Info_FieldName, DB_Info_DefaultCaption, DB_Info_CurrentCaption,
           DB_Info_TableName, DB_Info_TableCaption, DB_Info_TableCurCaption
    from DB_Info
    where DB_Info_FieldName is not null and DB_Info_FieldName <> ''
) Fields
@where
order by DB_Info_TableName, DB_Info_FieldName

-- Caption rows of tables and selection lists.
-- name: CustomTableName
-- before-login
select * from (
    select db_info_id, DB_Info_FieldName, DB_Info_DefaultCaption, DB_Info_CurrentCaption,
           DB_Info_TableName, DB_Info_TableCaption, DB_Info_TableCurCaption
    from DB_Info
    where DB_Info_FieldName is null or DB_Info_FieldName = ''
) Tables
@where
order by DB_Info_TableName

-- name: pmx_Base_OrderPrefix
select Base_OrderPrefixName, Base_OrderPrefixCaption, Base_OrderPrefixDefaultText,
       Base_OrderPrefixCurrentText, Base_OrderPrefixLength
from Base_OrderPrefix
@where
order by Base_OrderPrefixName

-- Review state of stored documents and sheets.

-- Whether a stored row matching the conditions is reviewed (ReViewed above 0): the
-- editors ask it before saving a document another user may have reviewed meanwhile.
-- name: pmx_IsReView
-- raw: &TableName = Cust_Expenses
-- sample: &TableName = Cust_Expenses
select count(*) as ReViewed from &TableName
@where

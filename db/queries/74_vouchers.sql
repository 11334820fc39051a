-- Named queries of the accounting-package link. Format: see db/README.md.
--
-- One detail and one group query per package kind, over the voucher tables of
-- 74_vouchers.sql. The windows send the account prefix ("starts with"), the date
-- range and up to four "contains" conditions on FAcctName, FDeptName, FEmplName
-- and FCustName, which every kind's derived table offers under these names. The
-- postings are the company's books: the server answers only a caller whose rights
-- group holds the system right of rotKisGlvch (bit 16), bound from the session.
-- The group queries sum the amount per value of the column the client names in
-- &FieldName; FieldPercent is each group's share of the total, in percent.

-- name: wkt_Kis_Glvch
-- session: @Own_Group = right_group
select * from (
    select FAcctID, FAcctName, FChecker, FCustName, FCyID, FDebit, FNum, FDate, FDeptName, FEmplName, FExp,
           FCredit, coalesce(FDebit, 0) - coalesce(FCredit, 0) as FDebit2
    from Kis_Glvch
    where exists (select 1 from Right_Group g
                  inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID
                  where g.Right_Module_ID = @Own_Group and c.Right_Class_Name = 'rotKisGlvch'
                    and (g.Right_Group_RightType / 16) % 2 = 1)
) v
@where
order by FDate

-- name: wkt_Kis_GlvchGroup
-- session: @Own_Group = right_group
-- raw: &FieldName = FAcctName, FCustName, FDeptName, FEmplName
-- sample: &FieldName = FAcctName
select &FieldName as GroupName, sum(coalesce(FDebit, 0)) as FDebit,
       cast(coalesce(sum(coalesce(FDebit, 0)) * 100.0
                     / nullif(sum(sum(coalesce(FDebit, 0))) over (), 0), 0) as double precision)
           as FieldPercent
from (
    select FAcctName, FCustName, FDeptName, FEmplName, FAcctID, FDate, FDebit
    from Kis_Glvch
    where exists (select 1 from Right_Group g
                  inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID
                  where g.Right_Module_ID = @Own_Group and c.Right_Class_Name = 'rotKisGlvch'
                    and (g.Right_Group_RightType / 16) % 2 = 1)
) v
@where
group by &FieldName
order by FDebit desc, GroupName

-- name: wkt_Kis_VoucherEntry
-- session: @Own_Group = right_group
select * from (
    select FAcctID, FAcctName, FChecker, FCustName, FCyID, FAmount, FVoucherID, FDate, FDeptName,
           FEmplName, FExplanation, FCredit, coalesce(FAmount, 0) - coalesce(FCredit, 0) as FDebit2
    from Kis_VoucherEntry
    where exists (select 1 from Right_Group g
                  inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID
                  where g.Right_Module_ID = @Own_Group and c.Right_Class_Name = 'rotKisGlvch'
                    and (g.Right_Group_RightType / 16) % 2 = 1)
) v
@where
order by FDate

-- name: wkt_Kis_VoucherEntryGroup
-- session: @Own_Group = right_group
-- raw: &FieldName = FAcctName, FCustName, FDeptName, FEmplName
-- sample: &FieldName = FAcctName
select &FieldName as GroupName, sum(coalesce(FAmount, 0)) as FDebit,
       cast(coalesce(sum(coalesce(FAmount, 0)) * 100.0
                     / nullif(sum(sum(coalesce(FAmount, 0))) over (), 0), 0) as double precision)
           as FieldPercent
from (
    select FAcctName, FCustName, FDeptName, FEmplName, FAcctID, FDate, FAmount
    from Kis_VoucherEntry
    where exists (select 1 from Right_Group g
                  inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID
                  where g.Right_Module_ID = @Own_Group and c.Right_Class_Name = 'rotKisGlvch'
                    and (g.Right_Group_RightType / 16) % 2 = 1)
) v
@where
group by &FieldName
order by FDebit desc, GroupName

-- name: wkt_GL_Accvouch
-- session: @Own_Group = right_group
select * from (
    select ccode, FAcctName, cbill, FCustName, cexch_name, md, ino_id, dbill_date, FDeptName, FEmplName,
           cdigest, mc, coalesce(md, 0) - coalesce(mc, 0) as FDebit2
    from GL_Accvouch
    where exists (select 1 from Right_Group g
                  inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID
                  where g.Right_Module_ID = @Own_Group and c.Right_Class_Name = 'rotKisGlvch'
                    and (g.Right_Group_RightType / 16) % 2 = 1)
) v
@where
order by dbill_date

-- name: wkt_GL_AccvouchGroup
-- session: @Own_Group = right_group
-- raw: &FieldName = FAcctName, FCustName, FDeptName, FEmplName
-- sample: &FieldName = FAcctName
select &FieldName as GroupName, sum(coalesce(md, 0)) as FDebit,
       cast(coalesce(sum(coalesce(md, 0)) * 100.0
                     / nullif(sum(sum(coalesce(md, 0))) over (), 0), 0) as double precision)
           as FieldPercent
from (
    select FAcctName, FCustName, FDeptName, FEmplName, ccode, dbill_date, md
    from GL_Accvouch
    where exists (select 1 from Right_Group g
                  inner join Right_Class c on c.Right_Class_ID = g.Right_Class_ID
                  where g.Right_Module_ID = @Own_Group and c.Right_Class_Name = 'rotKisGlvch'
                    and (g.Right_Group_RightType / 16) % 2 = 1)
) v
@where
group by &FieldName
order by FDebit desc, GroupName

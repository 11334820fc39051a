-- The expense postings of the outside accounting package, one table per package
-- kind (the server setting "财务接口版本" chooses the kind). The package keeps its
-- vouchers in a database of its own; these tables stand in its place with the
-- columns the link's queries read, and stay empty until an installation puts a
-- view onto the package's database in a table's place (db/README.md). No client
-- writes them. They carry no index of their own: an upgrade would try to put it
-- on the view that took a table's place.

-- write: Kis_Glvch readonly
CREATE TABLE Kis_Glvch ( -- 财务凭证(KIS标准版)
    Kis_Glvch_ID varchar(50) NOT NULL PRIMARY KEY, -- 凭证分录编号
    FAcctID varchar(50), -- 科目代码
    FAcctName varchar(100), -- 科目名称
    FChecker varchar(50), -- 审核人
    FCustName varchar(100), -- 客户
    FCyID varchar(20), -- 币别
    FDebit double precision, -- 借方金额
    FCredit double precision, -- 贷方金额
    FNum varchar(50), -- 凭证号
    FDate varchar(10), -- 凭证日期
    FDeptName varchar(100), -- 部门
    FEmplName varchar(100), -- 职员
    FExp varchar(255) -- 摘要
);

-- write: Kis_VoucherEntry readonly
CREATE TABLE Kis_VoucherEntry ( -- 财务凭证(KIS专业版)
    Kis_VoucherEntry_ID varchar(50) NOT NULL PRIMARY KEY, -- 凭证分录编号(专业版)
    FAcctID varchar(50),
    FAcctName varchar(100),
    FChecker varchar(50),
    FCustName varchar(100),
    FCyID varchar(20),
    FAmount double precision, -- 金额
    FCredit double precision,
    FVoucherID varchar(50), -- 凭证内码
    FDate varchar(10),
    FDeptName varchar(100),
    FEmplName varchar(100),
    FExplanation varchar(255) -- 凭证摘要
);

-- write: GL_Accvouch readonly
CREATE TABLE GL_Accvouch ( -- 财务凭证(用友通)
    GL_Accvouch_ID varchar(50) NOT NULL PRIMARY KEY, -- 凭证分录编号(用友通)
    ccode varchar(50), -- 科目编码
    FAcctName varchar(100),
    cbill varchar(50), -- 制单人
    FCustName varchar(100),
    cexch_name varchar(20), -- 币种
    md double precision, -- 借方金额(用友通)
    mc double precision, -- 贷方金额(用友通)
    ino_id varchar(50), -- 凭证编号
    dbill_date varchar(10), -- 制单日期
    FDeptName varchar(100),
    FEmplName varchar(100),
    cdigest varchar(255) -- 摘要(用友通)
);

-- Customer management: what hangs off a customer, and the sales documents
-- that the customer windows show and the customer purge reaches (the sales
-- area adds its own columns to these).
--
-- Every row carries its customer's Cust_ID and the user who owns or wrote it
-- (User_Sale_Man_ID); both are indexed because every list opens by owner and
-- every purge finds the rows by customer.

-- Every customer list opens by owner.
CREATE INDEX Customers_User ON Customers (User_Sale_Man_ID);

-- write: Cust_Group owner=User_Sale_Man_ID right=rotUser:d@User_Sale_Man_ID~User_Sale_Man match=*
CREATE TABLE Cust_Group ( -- 客户分类设置
    Cust_Group_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户分类设置编号
    User_Sale_Man_ID varchar(50) NOT NULL,
    FieldName varchar(50) -- 客户分类
);

CREATE UNIQUE INDEX Cust_Group_User ON Cust_Group (User_Sale_Man_ID);

-- write: Cust_Sale_Man_List owner=Cust_ID>Customers.User_Sale_Man_ID right=rotCustAssign right=rotShareCustomer match=*
CREATE TABLE Cust_Sale_Man_List ( -- 共享列表
    Cust_Sale_Man_List_ID varchar(50) NOT NULL PRIMARY KEY, -- 共享记录编号
    Cust_ID varchar(50) NOT NULL,
    User_Sale_Man_ID varchar(50) NOT NULL
);

CREATE INDEX Cust_Sale_Man_List_Cust ON Cust_Sale_Man_List (Cust_ID);
CREATE INDEX Cust_Sale_Man_List_User ON Cust_Sale_Man_List (User_Sale_Man_ID);

-- write: Cust_MoveCustomers company right=rotCustAssign match=*
CREATE TABLE Cust_MoveCustomers ( -- 经手人变更记录
    Cust_MoveCustomers_ID varchar(50) NOT NULL PRIMARY KEY, -- 变更记录编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Old_Sale_Man_ID varchar(50), -- 原跟进人编号
    Old_Sale_Man_Name varchar(50), -- 原跟进人
    New_Sale_Man_ID varchar(50), -- 接手人编号
    New_Sale_Man_Name varchar(50), -- 接手人
    Cust_MoveCustomers_MoveTime varchar(19), -- 移交时间
    Cust_MoveCustomers_Reason text -- 移交原因
);

CREATE INDEX Cust_MoveCustomers_Cust ON Cust_MoveCustomers (Cust_ID);
CREATE INDEX Cust_MoveCustomers_User ON Cust_MoveCustomers (User_Sale_Man_ID);

-- The link of a customer to a stored document; the document's own fields are
-- copied from the document store's picker when the link is made.
-- write: Cust_Document owner=User_Sale_Man_ID shared=Cust_ID>Cust_Sale_Man_List.User_Sale_Man_ID right=rotDoc/edit match=*
CREATE TABLE Cust_Document ( -- 相关文件
    Cust_Document_ID varchar(50) NOT NULL PRIMARY KEY, -- 相关文件编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Document_ID varchar(50), -- 文档编号
    Document_Name varchar(200), -- 文件名
    Document_Size varchar(50), -- 大小
    Document_Type_ID varchar(50), -- 文件类型
    Document_CreateTime varchar(19), -- 最后修改时间
    User_Sale_Man_Name varchar(50)
);

CREATE INDEX Cust_Document_Cust ON Cust_Document (Cust_ID);
CREATE INDEX Cust_Document_User ON Cust_Document (User_Sale_Man_ID);

-- write: Cust_Keep owner=User_Sale_Man_ID shared=Cust_ID>Cust_Sale_Man_List.User_Sale_Man_ID match=*
-- lookup: Cust_Keep unique=Cust_Keep_ID refs=User_Sale_Man_ID>User_Sale_Man
CREATE TABLE Cust_Keep ( -- 联系记录
    Cust_Keep_ID varchar(50) NOT NULL PRIMARY KEY,
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Cust_Bond_Man_ID varchar(50),
    Cust_Keep_TrackDate varchar(10), -- 联系日期
    Cust_Keep_TrackTime varchar(8), -- 联系时间
    Cust_Keep_Content text, -- 联系内容
    Cust_Keep_Feedback text, -- 反馈信息
    Cust_Fashion_ID varchar(50),
    Cust_FashNature_ID varchar(50),
    Cust_Keep_Type_ID varchar(50), -- 费用类别
    Cust_Keep_Money double precision, -- 本次费用
    Cust_Keep_IsQuote smallint NOT NULL DEFAULT 0, -- 已报价
    Cust_Keep_Select1_ID varchar(50),
    Cust_Keep_Select2_ID varchar(50),
    Cust_Tel_Record_Type varchar(20),
    Cust_Tel_Record_Phone varchar(100),
    Cust_Tel_Record_ChildPhone varchar(20),
    Cust_Expenses_ID varchar(50)
);

CREATE INDEX Cust_Keep_Cust ON Cust_Keep (Cust_ID);
CREATE INDEX Cust_Keep_User ON Cust_Keep (User_Sale_Man_ID);

-- write: Cust_SaleWren owner=User_Sale_Man_ID shared=Cust_ID>Cust_Sale_Man_List.User_Sale_Man_ID match=*
CREATE TABLE Cust_SaleWren ( -- 项目管理
    Cust_SaleWren_ID varchar(50) NOT NULL PRIMARY KEY, -- 销售机会编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Cust_Keep_ID varchar(50),
    Cust_Bond_Man_ID varchar(50),
    Cust_SaleWren_Name varchar(200), -- 标题
    Cust_SaleWren_Rate_ID varchar(50),
    Cust_SaleWren_State_ID varchar(50),
    Cust_SaleWren_Select_ID varchar(50),
    Cust_SaleWren_Date varchar(19), -- 录入时间
    Cust_SaleWren_BargainDate varchar(10), -- 预计成交时间
    Cust_SaleWren_BargainMoney double precision, -- 预计成交金额
    Cust_SaleWren_Money double precision, -- 机会金额
    Cust_SaleWren_Odds integer, -- 成交率
    Cust_SaleWren_Complete smallint NOT NULL DEFAULT 0, -- 是否已完成
    Cust_SaleWren_Bewrite text, -- 机会描述
    Cust_SaleWren_Memo text -- 备注
);

CREATE INDEX Cust_SaleWren_Cust ON Cust_SaleWren (Cust_ID);
CREATE INDEX Cust_SaleWren_User ON Cust_SaleWren (User_Sale_Man_ID);

-- write: Cust_SaleWren_Files owner=Cust_SaleWren_ID>Cust_SaleWren.User_Sale_Man_ID match=*
CREATE TABLE Cust_SaleWren_Files ( -- 销售机会文件
    Cust_SaleWren_Files_ID varchar(50) NOT NULL PRIMARY KEY, -- 销售机会文件编号
    Cust_SaleWren_ID varchar(50),
    Document_ID varchar(50),
    Document_Name varchar(200),
    Document_Size varchar(50),
    Document_Type_ID varchar(50),
    Document_CreateTime varchar(19),
    User_Sale_Man_Name varchar(50)
);

CREATE INDEX Cust_SaleWren_Files_Wren ON Cust_SaleWren_Files (Cust_SaleWren_ID);

-- write: Cust_SaleWren_QuoteMe owner=Cust_SaleWren_ID>Cust_SaleWren.User_Sale_Man_ID match=*
CREATE TABLE Cust_SaleWren_QuoteMe ( -- 我方报价
    Cust_SaleWren_QuoteMe_ID varchar(50) NOT NULL PRIMARY KEY, -- 我方报价编号
    Cust_SaleWren_ID varchar(50),
    Cust_SaleWren_QuoteMe_Name varchar(200), -- 报价名称
    Cust_SaleWren_QuoteMe_Date varchar(10), -- 报价日期
    Cust_SaleWren_QuoteMe_Money double precision, -- 报价金额
    Cust_SaleWren_QuoteMe_Memo text -- 报价备注
);

CREATE INDEX Cust_SaleWren_QuoteMe_Wren ON Cust_SaleWren_QuoteMe (Cust_SaleWren_ID);

-- A quote line names its opportunity as well, so that its owner is one step away.
-- write: Cust_SaleWren_QuoteMeGoods owner=Cust_SaleWren_ID>Cust_SaleWren.User_Sale_Man_ID match=*
CREATE TABLE Cust_SaleWren_QuoteMeGoods ( -- 我方报价明细
    Cust_SaleWren_QuoteMeGoods_ID varchar(50) NOT NULL PRIMARY KEY, -- 我方报价明细编号
    Cust_SaleWren_QuoteMe_ID varchar(50),
    Cust_SaleWren_ID varchar(50),
    Cust_SaleWren_QuoteMe_Num double precision, -- 数量
    Cust_SaleWren_QuoteMe_Agio integer, -- 折扣
    Cust_SaleWren_QuoteMe_Cess double precision, -- 税率
    Product_ID varchar(50),
    Product_Price double precision,
    Cust_SaleWren_QuoteMe_Money double precision
);

CREATE INDEX Cust_SaleWren_QuoteMeGoods_Quote ON Cust_SaleWren_QuoteMeGoods (Cust_SaleWren_QuoteMe_ID);

-- write: Cust_SaleWren_QuoteOther owner=Cust_SaleWren_ID>Cust_SaleWren.User_Sale_Man_ID match=*
CREATE TABLE Cust_SaleWren_QuoteOther ( -- 竞争对手报价
    Cust_SaleWren_QuoteOther_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手报价编号
    Cust_SaleWren_ID varchar(50),
    Competitor_ID varchar(50),
    Cust_SaleWren_QuoteOther_Name varchar(200), -- 对手报价名称
    Cust_SaleWren_QuoteOther_Date varchar(10), -- 对手报价日期
    Cust_SaleWren_QuoteOther_Money double precision, -- 对手报价金额
    Cust_SaleWren_QuoteOther_Memo text -- 对手报价备注
);

CREATE INDEX Cust_SaleWren_QuoteOther_Wren ON Cust_SaleWren_QuoteOther (Cust_SaleWren_ID);

-- write: Cust_SaleWren_QuoteOtherGoods owner=Cust_SaleWren_ID>Cust_SaleWren.User_Sale_Man_ID match=*
CREATE TABLE Cust_SaleWren_QuoteOtherGoods ( -- 竞争对手报价明细
    Cust_SaleWren_QuoteOtherGoods_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手报价明细编号
    Cust_SaleWren_QuoteOther_ID varchar(50),
    Cust_SaleWren_ID varchar(50),
    Cust_SaleWren_QuoteOther_Num double precision, -- 对手数量
    Cust_SaleWren_QuoteOther_Agio integer, -- 对手折扣
    Cust_SaleWren_QuoteOther_Cess double precision, -- 对手税率
    Competitor_Product_ID varchar(50),
    Competitor_Product_Quote double precision,
    Cust_SaleWren_QuoteOther_Money double precision
);

CREATE INDEX Cust_SaleWren_QuoteOtherGoods_Quote ON Cust_SaleWren_QuoteOtherGoods (Cust_SaleWren_QuoteOther_ID);

-- write: Cust_Service owner=User_Sale_Man_ID shared=Cust_ID>Cust_Sale_Man_List.User_Sale_Man_ID match=*
CREATE TABLE Cust_Service ( -- 服务记录
    Cust_Service_ID varchar(50) NOT NULL PRIMARY KEY, -- 服务记录编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Cust_Bond_Man_ID varchar(50),
    Cust_Service_Date varchar(19), -- 受理时间
    Cust_Service_Content text, -- 服务内容
    Cust_Service_Resolvent text, -- 解决方法
    Cust_Service_Phone varchar(50), -- 联系人电话
    Cust_Service_Mobile varchar(50), -- 联系人手机
    Cust_Service_Product_ID varchar(50), -- 投诉商品编号
    Cust_Service_Class_ID varchar(50),
    Cust_Service_State_ID varchar(50),
    Cust_Service_Source_ID varchar(50),
    Cust_Service_Select1_ID varchar(50),
    Cust_Service_Select2_ID varchar(50),
    Cust_Service_UserList varchar(500) -- 服务人员
);

CREATE INDEX Cust_Service_Cust ON Cust_Service (Cust_ID);
CREATE INDEX Cust_Service_User ON Cust_Service (User_Sale_Man_ID);

-- write: Cust_Service_Files owner=Cust_Service_ID>Cust_Service.User_Sale_Man_ID match=*
CREATE TABLE Cust_Service_Files ( -- 服务记录文件
    Cust_Service_Files_ID varchar(50) NOT NULL PRIMARY KEY, -- 服务记录文件编号
    Cust_Service_ID varchar(50),
    Document_ID varchar(50),
    Document_Name varchar(200),
    Document_Size varchar(50),
    Document_Type_ID varchar(50),
    Document_CreateTime varchar(19),
    User_Sale_Man_Name varchar(50)
);

CREATE INDEX Cust_Service_Files_Service ON Cust_Service_Files (Cust_Service_ID);

-- write: Cust_ReVisit owner=User_Sale_Man_ID shared=Cust_ID>Cust_Sale_Man_List.User_Sale_Man_ID match=*
CREATE TABLE Cust_ReVisit ( -- 回访记录
    Cust_ReVisit_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访记录编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Cust_ReVisit_Date varchar(10), -- 回访日期
    Cust_ReVisit_Type_ID varchar(50),
    Cust_ReVisit_Content text, -- 回访内容
    Cust_ReVisit_FeedBack text, -- 客户反馈
    Cust_ReVisit_Select1_Name varchar(100),
    Cust_ReVisit_Select2_Name varchar(100),
    Cust_ReVisit_Select3_Name varchar(100),
    Cust_ReVisit_Select4_Name varchar(100),
    Cust_ReVisit_Select5_Name varchar(100),
    Cust_ReVisit_Select6_Name varchar(100),
    Cust_ReVisit_Select7_Name varchar(100),
    Cust_ReVisit_Select8_Name varchar(100),
    Cust_ReVisit_Select9_Name varchar(100),
    Cust_ReVisit_Select10_Name varchar(100),
    Cust_ReVisit_Select11_Name varchar(100),
    Cust_ReVisit_Select12_Name varchar(100),
    Cust_ReVisit_State1 smallint NOT NULL DEFAULT 0, -- 回访状态1
    Cust_ReVisit_State2 smallint NOT NULL DEFAULT 0, -- 回访状态2
    Cust_ReVisit_State3 smallint NOT NULL DEFAULT 0, -- 回访状态3
    Cust_ReVisit_State4 smallint NOT NULL DEFAULT 0, -- 回访状态4
    Cust_ReVisit_State5 smallint NOT NULL DEFAULT 0, -- 回访状态5
    Cust_ReVisit_State6 smallint NOT NULL DEFAULT 0, -- 回访状态6
    Cust_ReVisit_State7 smallint NOT NULL DEFAULT 0, -- 回访状态7
    Cust_ReVisit_State8 smallint NOT NULL DEFAULT 0, -- 回访状态8
    Cust_ReVisit_State9 smallint NOT NULL DEFAULT 0, -- 回访状态9
    Cust_ReVisit_State10 smallint NOT NULL DEFAULT 0, -- 回访状态10
    Cust_ReVisit_State11 smallint NOT NULL DEFAULT 0, -- 回访状态11
    Cust_ReVisit_State12 smallint NOT NULL DEFAULT 0, -- 回访状态12
    Cust_ReVisit_State13 smallint NOT NULL DEFAULT 0, -- 回访状态13
    Cust_ReVisit_State14 smallint NOT NULL DEFAULT 0, -- 回访状态14
    Cust_ReVisit_State15 smallint NOT NULL DEFAULT 0, -- 回访状态15
    Cust_ReVisit_State16 smallint NOT NULL DEFAULT 0, -- 回访状态16
    Cust_ReVisit_State17 smallint NOT NULL DEFAULT 0, -- 回访状态17
    Cust_ReVisit_State18 smallint NOT NULL DEFAULT 0 -- 回访状态18
);

CREATE INDEX Cust_ReVisit_Cust ON Cust_ReVisit (Cust_ID);
CREATE INDEX Cust_ReVisit_User ON Cust_ReVisit (User_Sale_Man_ID);

-- write: Cust_Stop owner=User_Sale_Man_ID shared=Cust_ID>Cust_Sale_Man_List.User_Sale_Man_ID match=*
CREATE TABLE Cust_Stop ( -- 终止合作
    Cust_Stop_ID varchar(50) NOT NULL PRIMARY KEY, -- 终止记录编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Cust_StopReason_ID varchar(50),
    Cust_Stop_DateTime varchar(19), -- 终止时间
    Cust_Stop_Memo text -- 终止备注
);

CREATE INDEX Cust_Stop_Cust ON Cust_Stop (Cust_ID);
CREATE INDEX Cust_Stop_User ON Cust_Stop (User_Sale_Man_ID);

-- write: Cust_Contract owner=User_Sale_Man_ID shared=Cust_ID>Cust_Sale_Man_List.User_Sale_Man_ID match=*
-- lookup: Cust_Contract unique=Cust_Contract_ID
CREATE TABLE Cust_Contract ( -- 合同管理
    Cust_Contract_ID varchar(50) NOT NULL PRIMARY KEY, -- 合同编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Cust_Bond_Man_ID varchar(50),
    Cust_Contract_Name varchar(200), -- 合同名称
    Cust_Contract_WriteDate varchar(10), -- 签订日期
    Cust_Contract_InureDate varchar(10), -- 生效日期
    Cust_Contract_MatureDate varchar(10), -- 到期日期
    Cust_Contract_Money double precision, -- 合同金额
    Cust_Contract_Type_ID varchar(50),
    Cust_Contract_Memo text, -- 合同备注
    Cust_Contract_TextCustom1 varchar(200), -- 合同自定义文本1
    Cust_Contract_TextCustom2 varchar(200), -- 合同自定义文本2
    Cust_Contract_DateCustom1 varchar(10), -- 合同自定义日期1
    Cust_Contract_DateCustom2 varchar(10), -- 合同自定义日期2
    Cust_Contract_SelectCustom1ID varchar(50),
    Cust_Contract_SelectCustom1Name varchar(100),
    Cust_Contract_SelectCustom2ID varchar(50),
    Cust_Contract_SelectCustom2Name varchar(100)
);

CREATE INDEX Cust_Contract_Cust ON Cust_Contract (Cust_ID);
CREATE INDEX Cust_Contract_User ON Cust_Contract (User_Sale_Man_ID);

-- write: Cust_Contract_Files owner=Cust_Contract_ID>Cust_Contract.User_Sale_Man_ID match=*
CREATE TABLE Cust_Contract_Files ( -- 合同文件
    Cust_Contract_Files_ID varchar(50) NOT NULL PRIMARY KEY, -- 合同文件编号
    Cust_Contract_ID varchar(50),
    Document_ID varchar(50),
    Document_Name varchar(200),
    Document_Size varchar(50),
    Document_Type_ID varchar(50),
    Document_CreateTime varchar(19),
    User_Sale_Man_Name varchar(50)
);

CREATE INDEX Cust_Contract_Files_Contract ON Cust_Contract_Files (Cust_Contract_ID);

-- write: Competitor_CustList company right=rotCompetitor/delete:d match=*
CREATE TABLE Competitor_CustList ( -- 竞争对手客户
    Competitor_CustList_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手客户编号
    Competitor_ID varchar(50),
    Cust_ID varchar(50)
);

CREATE INDEX Competitor_CustList_Cust ON Competitor_CustList (Cust_ID);

-- Sales and purchase documents, their payments, lines and files, as far as
-- the customer windows show them and the customer purge removes them.
-- Approval flags, approver and date are the reviewers' (the review right of the
-- kind; the approver is written as the reviewer's own name). The flag is matched on
-- update and delete: an order approved after the writer read it is neither
-- overwritten, nor deleted, nor approved a second time. A reviewer of the kind
-- also sends a pending order back to its maker (withdraws the submission) and
-- writes the memo with the cancelling of an approval, on any user's order.
-- write: Sale_Order owner=User_Sale_Man_ID shared=Cust_ID>Cust_Sale_Man_List.User_Sale_Man_ID guard=rotReviewSale_Order/review:Sale_Order_Checked,Sale_Order_Audit_Man,Sale_Order_Audit_Date signer=Sale_Order_Audit_Man match=Sale_Order_Checked approved=Sale_Order_Checked withdraw=rotReviewSale_Order/review:Sale_Order_Refered,Sale_Order_Checked note=Sale_Order_Memo match=*
-- lookup: Sale_Order unique=Sale_Order_ID refs=User_Sale_Man_ID>User_Sale_Man
CREATE TABLE Sale_Order ( -- 销售记录
    Sale_Order_ID varchar(50) NOT NULL PRIMARY KEY, -- 单据编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Sale_Order_Date varchar(10), -- 开单日期
    Sale_Order_Sum_Money double precision, -- 金额合计
    Sale_Order_MadeMan varchar(50), -- 制单人
    Sale_Order_Refered smallint NOT NULL DEFAULT 0, -- 是否已提交
    Sale_Order_Checked smallint NOT NULL DEFAULT 0, -- 是否已审核
    Sale_Order_Memo text, -- 销售单备注
    Cust_SaleWren_Name varchar(200),
    Sale_Order_Agio integer DEFAULT 100, -- 折扣
    Sale_Order_Sum_fee double precision, -- 支出合计
    Sale_Order_Sum_profit double precision, -- 毛利合计
    Sale_Order_Sum_rate double precision, -- 毛利率
    Sale_Order_Sum_AllDate integer, -- 耗时合计
    Sale_Order_Time_Limit integer, -- 期限
    User_Sale_Man_Name varchar(50),
    Sale_Order_Audit_Man varchar(50), -- 销售单审核人
    Sale_Order_Audit_Date varchar(10), -- 销售单审核日期
    Sale_Order_IsQuote smallint DEFAULT 0 -- 报价单
);

CREATE INDEX Sale_Order_Cust ON Sale_Order (Cust_ID);
CREATE INDEX Sale_Order_User ON Sale_Order (User_Sale_Man_ID);

-- write: Sale_Order_Detail owner=Sale_Order_ID>Sale_Order.User_Sale_Man_ID frozen-with=Sale_Order_ID>Sale_Order.Sale_Order_Checked match=*
CREATE TABLE Sale_Order_Detail ( -- 销售单明细
    Sale_Order_Detail_ID varchar(50) NOT NULL PRIMARY KEY, -- 销售单明细编号
    Sale_Order_ID varchar(50),
    Sale_Order_Detail_Num double precision, -- 销售数量
    Sale_Order_Detail_Money double precision, -- 销售金额
    Product_ID varchar(50),
    Product_Name varchar(100),
    Product_Unit varchar(20),
    Product_Price double precision, -- 单价
    Sale_Order_Detail_Agio integer DEFAULT 100, -- 折扣(%)
    Sale_Order_Detail_fee double precision, -- 支出
    Sale_Order_Detail_profit double precision, -- 毛利
    Sale_Order_Detail_rate double precision, -- 毛利率
    Sale_Order_Detail_Cess double precision, -- 税率
    Sale_Order_Detail_Number varchar(50), -- 销售批次
    Sale_Order_Detail_StartDate varchar(10), -- 开始日期
    Sale_Order_Detail_EndDate varchar(10), -- 结束日期
    Sale_Order_Detail_AllDate integer -- 耗时
);

CREATE INDEX Sale_Order_Detail_Order ON Sale_Order_Detail (Sale_Order_ID);

-- write: Sale_Order_Files owner=Sale_Order_ID>Sale_Order.User_Sale_Man_ID frozen-with=Sale_Order_ID>Sale_Order.Sale_Order_Checked match=*
CREATE TABLE Sale_Order_Files ( -- 销售单文件
    Sale_Order_Files_ID varchar(50) NOT NULL PRIMARY KEY, -- 销售单文件编号
    Sale_Order_ID varchar(50),
    Document_ID varchar(50),
    Document_Name varchar(200),
    Document_Size varchar(50),
    Document_Type_ID varchar(50),
    Document_CreateTime varchar(19),
    User_Sale_Man_Name varchar(50)
);

CREATE INDEX Sale_Order_Files_Order ON Sale_Order_Files (Sale_Order_ID);

-- write: Sale_Gathering owner=Sale_Order_ID>Sale_Order.User_Sale_Man_ID guard=rotReviewSale_Order/review:Sale_Gathering_Checked,Sale_Gathering_Audit_Man,Sale_Gathering_Audit_Date signer=Sale_Gathering_Audit_Man match=Sale_Gathering_Checked approved=Sale_Gathering_Checked match=*
CREATE TABLE Sale_Gathering ( -- 收款记录
    Sale_Gathering_ID varchar(50) NOT NULL PRIMARY KEY, -- 收款记录编号
    Sale_Order_ID varchar(50),
    Sale_Gathering_Date varchar(10), -- 收款日期
    Sale_Gathering_Money double precision, -- 收款金额
    Sale_Gathering_BillNO varchar(50), -- 收款票据号
    Sale_Gathering_Mode_Name varchar(50),
    User_Sale_Man_Name varchar(50),
    Sale_Gathering_Build_Man varchar(50), -- 收款开单人
    Sale_Gathering_Build_Date varchar(10), -- 收款开单时间
    Sale_Gathering_Balance double precision, -- 收款后余额
    Sale_Gathering_Memo text, -- 收款备注
    Sale_Gathering_Checked smallint DEFAULT 0, -- 收款已审核
    Sale_Gathering_Audit_Man varchar(50), -- 收款审核人
    Sale_Gathering_Audit_Date varchar(10) -- 收款审核日期
);

CREATE INDEX Sale_Gathering_Order ON Sale_Gathering (Sale_Order_ID);

-- write: Sale_Return_Goods owner=User_Sale_Man_ID match=*
-- lookup: Sale_Return_Goods refs=User_Sale_Man_ID>User_Sale_Man
CREATE TABLE Sale_Return_Goods ( -- 销售退货
    Sale_Return_Goods_ID varchar(50) NOT NULL PRIMARY KEY, -- 销售退货编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Sale_Return_Goods_Date varchar(10) -- 退货日期
);

CREATE INDEX Sale_Return_Goods_Cust ON Sale_Return_Goods (Cust_ID);

-- write: Sale_Return_Goods_Detail owner=Sale_Return_Goods_ID>Sale_Return_Goods.User_Sale_Man_ID match=*
CREATE TABLE Sale_Return_Goods_Detail ( -- 销售退货明细
    Sale_Return_Goods_Detail_ID varchar(50) NOT NULL PRIMARY KEY, -- 销售退货明细编号
    Sale_Return_Goods_ID varchar(50),
    Sale_Return_Goods_Detail_Num double precision -- 退货数量
);

CREATE INDEX Sale_Return_Goods_Detail_Return ON Sale_Return_Goods_Detail (Sale_Return_Goods_ID);

-- write: Stock_Order owner=User_Sale_Man_ID shared=Cust_ID>Cust_Sale_Man_List.User_Sale_Man_ID guard=rotReviewStock_Order/review:Stock_Order_Checked,Stock_Order_Audit_Man,Stock_Order_Audit_Date signer=Stock_Order_Audit_Man match=Stock_Order_Checked approved=Stock_Order_Checked withdraw=rotReviewStock_Order/review:Stock_Order_Refered,Stock_Order_Checked note=Stock_Order_Memo match=*
-- lookup: Stock_Order unique=Stock_Order_ID refs=User_Sale_Man_ID>User_Sale_Man
CREATE TABLE Stock_Order ( -- 采购记录
    Stock_Order_ID varchar(50) NOT NULL PRIMARY KEY, -- 采购单编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Stock_Order_Date varchar(10), -- 采购开单日期
    Stock_Order_Sum_Money double precision, -- 采购金额合计
    Stock_Order_Refered smallint NOT NULL DEFAULT 0, -- 采购单已提交
    Stock_Order_Checked smallint NOT NULL DEFAULT 0, -- 采购单已审核
    Stock_Order_Audit_Man varchar(50), -- 审核人
    Stock_Order_Audit_Date varchar(10), -- 审核日期
    Stock_Order_Memo text, -- 采购单备注
    Stock_Order_Agio integer DEFAULT 100, -- 采购折扣
    Stock_Order_Time_Limit integer, -- 采购期限
    User_Sale_Man_Name varchar(50)
);

CREATE INDEX Stock_Order_Cust ON Stock_Order (Cust_ID);
CREATE INDEX Stock_Order_User ON Stock_Order (User_Sale_Man_ID);

-- write: Stock_Order_Detail owner=Stock_Order_ID>Stock_Order.User_Sale_Man_ID frozen-with=Stock_Order_ID>Stock_Order.Stock_Order_Checked match=*
CREATE TABLE Stock_Order_Detail ( -- 采购单明细
    Stock_Order_Detail_ID varchar(50) NOT NULL PRIMARY KEY, -- 采购单明细编号
    Stock_Order_ID varchar(50),
    Stock_Order_Detail_Num double precision, -- 采购数量
    Product_ID varchar(50),
    Product_Name varchar(100),
    Product_Unit varchar(20),
    Product_Price double precision,
    Stock_Order_Detail_Agio integer DEFAULT 100, -- 采购折扣(%)
    Stock_Order_Detail_Cess double precision, -- 采购税率
    Stock_Order_Detail_Money double precision -- 采购金额
);

CREATE INDEX Stock_Order_Detail_Order ON Stock_Order_Detail (Stock_Order_ID);

-- write: Stock_Order_Files owner=Stock_Order_ID>Stock_Order.User_Sale_Man_ID frozen-with=Stock_Order_ID>Stock_Order.Stock_Order_Checked match=*
CREATE TABLE Stock_Order_Files ( -- 采购单文件
    Stock_Order_Files_ID varchar(50) NOT NULL PRIMARY KEY, -- 采购单文件编号
    Stock_Order_ID varchar(50),
    Document_ID varchar(50),
    Document_Name varchar(200),
    Document_Size varchar(50),
    Document_Type_ID varchar(50),
    Document_CreateTime varchar(19),
    User_Sale_Man_Name varchar(50)
);

CREATE INDEX Stock_Order_Files_Order ON Stock_Order_Files (Stock_Order_ID);

-- write: Stock_Gathering owner=Stock_Order_ID>Stock_Order.User_Sale_Man_ID guard=rotReviewStock_Order/review:Stock_Gathering_Checked,Stock_Gathering_Audit_Man,Stock_Gathering_Audit_Date signer=Stock_Gathering_Audit_Man match=Stock_Gathering_Checked approved=Stock_Gathering_Checked match=*
CREATE TABLE Stock_Gathering ( -- 付款记录
    Stock_Gathering_ID varchar(50) NOT NULL PRIMARY KEY, -- 付款记录编号
    Stock_Order_ID varchar(50),
    Stock_Gathering_Date varchar(10), -- 付款日期
    Stock_Gathering_Money double precision, -- 付款金额
    Stock_Gathering_BillNO varchar(50), -- 付款票据号
    Stock_Gathering_Mode_Name varchar(50),
    User_Sale_Man_Name varchar(50),
    Stock_Gathering_Build_Man varchar(50), -- 付款开单人
    Stock_Gathering_Build_Date varchar(10), -- 付款开单时间
    Stock_Gathering_Balance double precision, -- 付款后余额
    Stock_Gathering_Memo text, -- 付款备注
    Stock_Gathering_Checked smallint DEFAULT 0, -- 付款已审核
    Stock_Gathering_Audit_Man varchar(50), -- 付款审核人
    Stock_Gathering_Audit_Date varchar(10) -- 付款审核日期
);

CREATE INDEX Stock_Gathering_Order ON Stock_Gathering (Stock_Order_ID);

-- write: Stock_Return_Goods owner=User_Sale_Man_ID match=*
-- lookup: Stock_Return_Goods refs=User_Sale_Man_ID>User_Sale_Man
CREATE TABLE Stock_Return_Goods ( -- 采购退货
    Stock_Return_Goods_ID varchar(50) NOT NULL PRIMARY KEY, -- 采购退货编号
    Cust_ID varchar(50),
    User_Sale_Man_ID varchar(50),
    Stock_Return_Goods_Date varchar(10) -- 采购退货日期
);

CREATE INDEX Stock_Return_Goods_Cust ON Stock_Return_Goods (Cust_ID);

-- write: Stock_Return_Goods_Detail owner=Stock_Return_Goods_ID>Stock_Return_Goods.User_Sale_Man_ID match=*
CREATE TABLE Stock_Return_Goods_Detail ( -- 采购退货明细
    Stock_Return_Goods_Detail_ID varchar(50) NOT NULL PRIMARY KEY, -- 采购退货明细编号
    Stock_Return_Goods_ID varchar(50),
    Stock_Return_Goods_Detail_Num double precision -- 采购退货数量
);

CREATE INDEX Stock_Return_Goods_Detail_Return ON Stock_Return_Goods_Detail (Stock_Return_Goods_ID);

-- Expense sheets name their customer by Cust_Name, not by key.
-- write: Cust_Expenses owner=User_Sale_Man_ID guard=rotReViewCust_Expenses/review:Cust_Expenses_IsReView,Cust_Expenses_ReViewDate,Cust_Expenses_ReViewMan signer=Cust_Expenses_ReViewMan match=Cust_Expenses_IsReView approved=Cust_Expenses_IsReView match=*
-- lookup: Cust_Expenses unique=Cust_Expenses_ID refs=User_Sale_Man_ID>User_Sale_Man
CREATE TABLE Cust_Expenses ( -- 收费记录
    Cust_Expenses_ID varchar(50) NOT NULL PRIMARY KEY, -- 费用单编号
    User_Sale_Man_ID varchar(50),
    Cust_Expenses_Cust_Name varchar(200), -- 费用客户名称
    Cust_Expenses_Date varchar(10), -- 申请时间
    Cust_Expenses_Sum_Money double precision, -- 总金额
    Cust_Expenses_Reason text, -- 申请事由
    Cust_Expenses_IsReView smallint NOT NULL DEFAULT 0, -- 已审核
    Cust_Expenses_Memo text, -- 费用单备注
    Cust_Expenses_IsSubmit smallint NOT NULL DEFAULT 0, -- 已提交
    Cust_Expenses_Type_ID varchar(50),
    Cust_Expenses_Cust_SaleWren varchar(200), -- 相关项目
    Cust_Expenses_Detail_User varchar(500),
    Cust_Expenses_ReViewDate varchar(10), -- 审核日期
    Cust_Expenses_ReViewMan varchar(50) -- 审核人
);

CREATE INDEX Cust_Expenses_User ON Cust_Expenses (User_Sale_Man_ID);
CREATE INDEX Cust_Expenses_CustName ON Cust_Expenses (Cust_Expenses_Cust_Name);

-- write: Cust_Expenses_Detail owner=Cust_Expenses_ID>Cust_Expenses.User_Sale_Man_ID match=*
CREATE TABLE Cust_Expenses_Detail ( -- 费用明细
    Cust_Expenses_Detail_ID varchar(50) NOT NULL PRIMARY KEY, -- 费用明细编号
    Cust_Expenses_ID varchar(50),
    Cust_Expenses_Detail_User varchar(200), -- 费用人员
    Cust_Expenses_Detail_Money double precision -- 费用金额
);

CREATE INDEX Cust_Expenses_Detail_Sheet ON Cust_Expenses_Detail (Cust_Expenses_ID);

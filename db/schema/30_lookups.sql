-- Lookup tables of the base-data window: a key, a name and a memo each.
-- A row named 未确定 is its table's default choice.

-- write: Base_Cust_Rate company right=rotBaseData match=*
-- lookup: Base_Cust_Rate exist=Base_Cust_Rate_ID,Base_Cust_Rate_Name
CREATE TABLE Base_Cust_Rate ( -- 客户等级
    Base_Cust_Rate_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户等级编号
    Base_Cust_Rate_Name varchar(100) NOT NULL, -- 客户等级名称
    Base_Cust_Rate_Memo text -- 客户等级备注
);

-- write: Base_Cust_Type company right=rotBaseData match=*
-- lookup: Base_Cust_Type exist=Base_Cust_Type_ID,Base_Cust_Type_Name
CREATE TABLE Base_Cust_Type ( -- 客户类型
    Base_Cust_Type_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户类型编号
    Base_Cust_Type_Name varchar(100) NOT NULL, -- 客户类型名称
    Base_Cust_Type_Memo text -- 客户类型备注
);

-- write: Base_Cust_Source company right=rotBaseData match=*
-- lookup: Base_Cust_Source exist=Base_Cust_Source_ID,Base_Cust_Source_Name
CREATE TABLE Base_Cust_Source ( -- 客户来源
    Base_Cust_Source_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户来源编号
    Base_Cust_Source_Name varchar(100) NOT NULL, -- 客户来源名称
    Base_Cust_Source_Memo text -- 客户来源备注
);

-- write: Base_Cust_Habit company right=rotBaseData match=*
-- lookup: Base_Cust_Habit exist=Base_Cust_Habit_ID,Base_Cust_Habit_Name
CREATE TABLE Base_Cust_Habit ( -- 客户性质
    Base_Cust_Habit_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户性质编号
    Base_Cust_Habit_Name varchar(100) NOT NULL, -- 客户性质名称
    Base_Cust_Habit_Memo text -- 客户性质备注
);

-- write: Base_Cust_Trade company right=rotBaseData match=*
-- lookup: Base_Cust_Trade exist=Base_Cust_Trade_ID,Base_Cust_Trade_Name
CREATE TABLE Base_Cust_Trade ( -- 所属行业
    Base_Cust_Trade_ID varchar(50) NOT NULL PRIMARY KEY, -- 所属行业编号
    Base_Cust_Trade_Name varchar(100) NOT NULL, -- 所属行业名称
    Base_Cust_Trade_Memo text -- 所属行业备注
);

-- write: Base_Cust_Credit company right=rotBaseData match=*
-- lookup: Base_Cust_Credit exist=Base_Cust_Credit_ID,Base_Cust_Credit_Name
CREATE TABLE Base_Cust_Credit ( -- 信用等级
    Base_Cust_Credit_ID varchar(50) NOT NULL PRIMARY KEY, -- 信用等级编号
    Base_Cust_Credit_Name varchar(100) NOT NULL, -- 信用等级名称
    Base_Cust_Credit_Memo text -- 信用等级备注
);

-- write: Base_Cust_Region company right=rotBaseData match=*
-- lookup: Base_Cust_Region exist=Base_Cust_Region_ID,Base_Cust_Region_Name
CREATE TABLE Base_Cust_Region ( -- 所属区域
    Base_Cust_Region_ID varchar(50) NOT NULL PRIMARY KEY, -- 所属区域编号
    Base_Cust_Region_Name varchar(100) NOT NULL, -- 所属区域名称
    Base_Cust_Region_Memo text -- 所属区域备注
);

-- write: Base_Cust_Select1 company right=rotBaseData match=*
-- lookup: Base_Cust_Select1 exist=Base_Cust_Select1_ID,Base_Cust_Select1_Name
CREATE TABLE Base_Cust_Select1 ( -- 客户自定义选项1
    Base_Cust_Select1_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户自定义选项1编号
    Base_Cust_Select1_Name varchar(100) NOT NULL, -- 客户自定义选项1名称
    Base_Cust_Select1_Memo text -- 客户自定义选项1备注
);

-- write: Base_Cust_Select2 company right=rotBaseData match=*
-- lookup: Base_Cust_Select2 exist=Base_Cust_Select2_ID,Base_Cust_Select2_Name
CREATE TABLE Base_Cust_Select2 ( -- 客户自定义选项2
    Base_Cust_Select2_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户自定义选项2编号
    Base_Cust_Select2_Name varchar(100) NOT NULL, -- 客户自定义选项2名称
    Base_Cust_Select2_Memo text -- 客户自定义选项2备注
);

-- write: Base_Cust_Select3 company right=rotBaseData match=*
-- lookup: Base_Cust_Select3 exist=Base_Cust_Select3_ID,Base_Cust_Select3_Name
CREATE TABLE Base_Cust_Select3 ( -- 客户自定义选项3
    Base_Cust_Select3_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户自定义选项3编号
    Base_Cust_Select3_Name varchar(100) NOT NULL, -- 客户自定义选项3名称
    Base_Cust_Select3_Memo text -- 客户自定义选项3备注
);

-- write: Base_Cust_Select4 company right=rotBaseData match=*
-- lookup: Base_Cust_Select4 exist=Base_Cust_Select4_ID,Base_Cust_Select4_Name
CREATE TABLE Base_Cust_Select4 ( -- 客户自定义选项4
    Base_Cust_Select4_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户自定义选项4编号
    Base_Cust_Select4_Name varchar(100) NOT NULL, -- 客户自定义选项4名称
    Base_Cust_Select4_Memo text -- 客户自定义选项4备注
);

-- write: Base_Cust_Select5 company right=rotBaseData match=*
-- lookup: Base_Cust_Select5 exist=Base_Cust_Select5_ID,Base_Cust_Select5_Name
CREATE TABLE Base_Cust_Select5 ( -- 客户自定义选项5
    Base_Cust_Select5_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户自定义选项5编号
    Base_Cust_Select5_Name varchar(100) NOT NULL, -- 客户自定义选项5名称
    Base_Cust_Select5_Memo text -- 客户自定义选项5备注
);

-- write: Base_Cust_Select6 company right=rotBaseData match=*
-- lookup: Base_Cust_Select6 exist=Base_Cust_Select6_ID,Base_Cust_Select6_Name
CREATE TABLE Base_Cust_Select6 ( -- 客户自定义选项6
    Base_Cust_Select6_ID varchar(50) NOT NULL PRIMARY KEY, -- 客户自定义选项6编号
    Base_Cust_Select6_Name varchar(100) NOT NULL, -- 客户自定义选项6名称
    Base_Cust_Select6_Memo text -- 客户自定义选项6备注
);

-- write: Cust_Fashion company right=rotBaseData match=*
-- lookup: Cust_Fashion exist=Cust_Fashion_ID,Cust_Fashion_Name
CREATE TABLE Cust_Fashion ( -- 联系方式
    Cust_Fashion_ID varchar(50) NOT NULL PRIMARY KEY, -- 联系方式编号
    Cust_Fashion_Name varchar(100) NOT NULL, -- 联系方式名称
    Cust_Fashion_Memo text -- 联系方式备注
);

-- write: Cust_FashNature company right=rotBaseData match=*
-- lookup: Cust_FashNature exist=Cust_FashNature_ID,Cust_FashNature_Name
CREATE TABLE Cust_FashNature ( -- 联系性质
    Cust_FashNature_ID varchar(50) NOT NULL PRIMARY KEY, -- 联系性质编号
    Cust_FashNature_Name varchar(100) NOT NULL, -- 联系性质名称
    Cust_FashNature_Memo text -- 联系性质备注
);

-- write: Cust_Keep_Select1 company right=rotBaseData match=*
-- lookup: Cust_Keep_Select1 exist=Cust_Keep_Select1_ID,Cust_Keep_Select1_Name
CREATE TABLE Cust_Keep_Select1 ( -- 联系记录自定义选项1
    Cust_Keep_Select1_ID varchar(50) NOT NULL PRIMARY KEY, -- 联系记录自定义选项1编号
    Cust_Keep_Select1_Name varchar(100) NOT NULL, -- 联系记录自定义选项1名称
    Cust_Keep_Select1_Memo text -- 联系记录自定义选项1备注
);

-- write: Cust_Keep_Select2 company right=rotBaseData match=*
-- lookup: Cust_Keep_Select2 exist=Cust_Keep_Select2_ID,Cust_Keep_Select2_Name
CREATE TABLE Cust_Keep_Select2 ( -- 联系记录自定义选项2
    Cust_Keep_Select2_ID varchar(50) NOT NULL PRIMARY KEY, -- 联系记录自定义选项2编号
    Cust_Keep_Select2_Name varchar(100) NOT NULL, -- 联系记录自定义选项2名称
    Cust_Keep_Select2_Memo text -- 联系记录自定义选项2备注
);

-- write: Cust_Bond_Man_SelectCustom1 company right=rotBaseData match=*
-- lookup: Cust_Bond_Man_SelectCustom1 exist=Cust_Bond_Man_SelectCustom1ID,Cust_Bond_Man_SelectCustom1Name
CREATE TABLE Cust_Bond_Man_SelectCustom1 ( -- 联系人自定义选项1
    Cust_Bond_Man_SelectCustom1ID varchar(50) NOT NULL PRIMARY KEY, -- 联系人自定义选项1编号
    Cust_Bond_Man_SelectCustom1Name varchar(100) NOT NULL, -- 联系人自定义选项1名称
    Cust_Bond_Man_SelectCustom1Memo text -- 联系人自定义选项1备注
);

-- write: Cust_Bond_Man_SelectCustom2 company right=rotBaseData match=*
-- lookup: Cust_Bond_Man_SelectCustom2 exist=Cust_Bond_Man_SelectCustom2ID,Cust_Bond_Man_SelectCustom2Name
CREATE TABLE Cust_Bond_Man_SelectCustom2 ( -- 联系人自定义选项2
    Cust_Bond_Man_SelectCustom2ID varchar(50) NOT NULL PRIMARY KEY, -- 联系人自定义选项2编号
    Cust_Bond_Man_SelectCustom2Name varchar(100) NOT NULL, -- 联系人自定义选项2名称
    Cust_Bond_Man_SelectCustom2Memo text -- 联系人自定义选项2备注
);

-- write: Sale_Return_Goods_Reason company right=rotBaseData match=*
-- lookup: Sale_Return_Goods_Reason exist=Sale_Return_Goods_Reason_ID,Sale_Return_Goods_Reason_Name
CREATE TABLE Sale_Return_Goods_Reason ( -- 退货原因
    Sale_Return_Goods_Reason_ID varchar(50) NOT NULL PRIMARY KEY, -- 退货原因编号
    Sale_Return_Goods_Reason_Name varchar(100) NOT NULL, -- 退货原因名称
    Sale_Return_Goods_Reason_Memo text -- 退货原因备注
);

-- write: Cust_Service_State company right=rotBaseData match=*
-- lookup: Cust_Service_State exist=Cust_Service_State_ID,Cust_Service_State_Name
CREATE TABLE Cust_Service_State ( -- 服务状态
    Cust_Service_State_ID varchar(50) NOT NULL PRIMARY KEY, -- 服务状态编号
    Cust_Service_State_Name varchar(100) NOT NULL, -- 服务状态名称
    Cust_Service_State_Memo text -- 服务状态备注
);

-- write: Cust_Service_Class company right=rotBaseData match=*
-- lookup: Cust_Service_Class exist=Cust_Service_Class_ID,Cust_Service_Class_Name
CREATE TABLE Cust_Service_Class ( -- 服务类型
    Cust_Service_Class_ID varchar(50) NOT NULL PRIMARY KEY, -- 服务类型编号
    Cust_Service_Class_Name varchar(100) NOT NULL, -- 服务类型名称
    Cust_Service_Class_Memo text -- 服务类型备注
);

-- write: Cust_Service_Source company right=rotBaseData match=*
-- lookup: Cust_Service_Source exist=Cust_Service_Source_ID,Cust_Service_Source_Name
CREATE TABLE Cust_Service_Source ( -- 服务来源
    Cust_Service_Source_ID varchar(50) NOT NULL PRIMARY KEY, -- 服务来源编号
    Cust_Service_Source_Name varchar(100) NOT NULL, -- 服务来源名称
    Cust_Service_Source_Memo text -- 服务来源备注
);

-- write: Cust_Service_Select1 company right=rotBaseData match=*
-- lookup: Cust_Service_Select1 exist=Cust_Service_Select1_ID,Cust_Service_Select1_Name
CREATE TABLE Cust_Service_Select1 ( -- 服务自定义选项1
    Cust_Service_Select1_ID varchar(50) NOT NULL PRIMARY KEY, -- 服务自定义选项1编号
    Cust_Service_Select1_Name varchar(100) NOT NULL, -- 服务自定义选项1名称
    Cust_Service_Select1_Memo text -- 服务自定义选项1备注
);

-- write: Cust_Service_Select2 company right=rotBaseData match=*
-- lookup: Cust_Service_Select2 exist=Cust_Service_Select2_ID,Cust_Service_Select2_Name
CREATE TABLE Cust_Service_Select2 ( -- 服务自定义选项2
    Cust_Service_Select2_ID varchar(50) NOT NULL PRIMARY KEY, -- 服务自定义选项2编号
    Cust_Service_Select2_Name varchar(100) NOT NULL, -- 服务自定义选项2名称
    Cust_Service_Select2_Memo text -- 服务自定义选项2备注
);

-- write: Cust_StopReason company right=rotBaseData match=*
-- lookup: Cust_StopReason exist=Cust_StopReason_ID,Cust_StopReason_Name
CREATE TABLE Cust_StopReason ( -- 停止原因
    Cust_StopReason_ID varchar(50) NOT NULL PRIMARY KEY, -- 停止原因编号
    Cust_StopReason_Name varchar(100) NOT NULL, -- 停止原因名称
    Cust_StopReason_Memo text -- 停止原因备注
);

-- write: Cust_SaleWren_Rate company right=rotBaseData match=*
-- lookup: Cust_SaleWren_Rate exist=Cust_SaleWren_Rate_ID,Cust_SaleWren_Rate_Name
CREATE TABLE Cust_SaleWren_Rate ( -- 成功可能性
    Cust_SaleWren_Rate_ID varchar(50) NOT NULL PRIMARY KEY, -- 成功可能性编号
    Cust_SaleWren_Rate_Name varchar(100) NOT NULL, -- 成功可能性名称
    Cust_SaleWren_Rate_Memo text -- 成功可能性备注
);

-- write: Cust_SaleWren_Select company right=rotBaseData match=*
-- lookup: Cust_SaleWren_Select exist=Cust_SaleWren_Select_ID,Cust_SaleWren_Select_Name
CREATE TABLE Cust_SaleWren_Select ( -- 销售机会自定义选项
    Cust_SaleWren_Select_ID varchar(50) NOT NULL PRIMARY KEY, -- 销售机会自定义选项编号
    Cust_SaleWren_Select_Name varchar(100) NOT NULL, -- 销售机会自定义选项名称
    Cust_SaleWren_Select_Memo text -- 销售机会自定义选项备注
);

-- write: Cust_SaleWren_State company right=rotBaseData match=*
-- lookup: Cust_SaleWren_State exist=Cust_SaleWren_State_ID,Cust_SaleWren_State_Name
CREATE TABLE Cust_SaleWren_State ( -- 销售机会阶段
    Cust_SaleWren_State_ID varchar(50) NOT NULL PRIMARY KEY, -- 销售机会阶段编号
    Cust_SaleWren_State_Name varchar(100) NOT NULL, -- 销售机会阶段名称
    Cust_SaleWren_State_Memo text -- 销售机会阶段备注
);

-- write: Cust_Expenses_Type company right=rotBaseData match=*
-- lookup: Cust_Expenses_Type exist=Cust_Expenses_Type_ID,Cust_Expenses_Type_Name
CREATE TABLE Cust_Expenses_Type ( -- 费用类型
    Cust_Expenses_Type_ID varchar(50) NOT NULL PRIMARY KEY, -- 费用类型编号
    Cust_Expenses_Type_Name varchar(100) NOT NULL, -- 费用类型名称
    Cust_Expenses_Type_Memo text -- 费用类型备注
);

-- write: Cust_Contract_Type company right=rotBaseData match=*
-- lookup: Cust_Contract_Type exist=Cust_Contract_Type_ID,Cust_Contract_Type_Name
CREATE TABLE Cust_Contract_Type ( -- 合同类型
    Cust_Contract_Type_ID varchar(50) NOT NULL PRIMARY KEY, -- 合同类型编号
    Cust_Contract_Type_Name varchar(100) NOT NULL, -- 合同类型名称
    Cust_Contract_Type_Memo text -- 合同类型备注
);

-- write: Cust_Contract_SelectCustom1 company right=rotBaseData match=*
-- lookup: Cust_Contract_SelectCustom1 exist=Cust_Contract_SelectCustom1ID,Cust_Contract_SelectCustom1Name
CREATE TABLE Cust_Contract_SelectCustom1 ( -- 合同自定义选项1
    Cust_Contract_SelectCustom1ID varchar(50) NOT NULL PRIMARY KEY, -- 合同自定义选项1编号
    Cust_Contract_SelectCustom1Name varchar(100) NOT NULL, -- 合同自定义选项1名称
    Cust_Contract_SelectCustom1Memo text -- 合同自定义选项1备注
);

-- write: Cust_Contract_SelectCustom2 company right=rotBaseData match=*
-- lookup: Cust_Contract_SelectCustom2 exist=Cust_Contract_SelectCustom2ID,Cust_Contract_SelectCustom2Name
CREATE TABLE Cust_Contract_SelectCustom2 ( -- 合同自定义选项2
    Cust_Contract_SelectCustom2ID varchar(50) NOT NULL PRIMARY KEY, -- 合同自定义选项2编号
    Cust_Contract_SelectCustom2Name varchar(100) NOT NULL, -- 合同自定义选项2名称
    Cust_Contract_SelectCustom2Memo text -- 合同自定义选项2备注
);

-- write: Cust_ReVisit_Type company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Type exist=Cust_ReVisit_Type_ID,Cust_ReVisit_Type_Name
CREATE TABLE Cust_ReVisit_Type ( -- 回访方式
    Cust_ReVisit_Type_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访方式编号
    Cust_ReVisit_Type_Name varchar(100) NOT NULL, -- 回访方式名称
    Cust_ReVisit_Type_Memo text -- 回访方式备注
);

-- write: Cust_ReVisit_Select1 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select1 exist=Cust_ReVisit_Select1_ID,Cust_ReVisit_Select1_Name
CREATE TABLE Cust_ReVisit_Select1 ( -- 回访自定义选项1
    Cust_ReVisit_Select1_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项1编号
    Cust_ReVisit_Select1_Name varchar(100) NOT NULL, -- 回访自定义选项1名称
    Cust_ReVisit_Select1_Memo text -- 回访自定义选项1备注
);

-- write: Cust_ReVisit_Select2 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select2 exist=Cust_ReVisit_Select2_ID,Cust_ReVisit_Select2_Name
CREATE TABLE Cust_ReVisit_Select2 ( -- 回访自定义选项2
    Cust_ReVisit_Select2_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项2编号
    Cust_ReVisit_Select2_Name varchar(100) NOT NULL, -- 回访自定义选项2名称
    Cust_ReVisit_Select2_Memo text -- 回访自定义选项2备注
);

-- write: Cust_ReVisit_Select3 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select3 exist=Cust_ReVisit_Select3_ID,Cust_ReVisit_Select3_Name
CREATE TABLE Cust_ReVisit_Select3 ( -- 回访自定义选项3
    Cust_ReVisit_Select3_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项3编号
    Cust_ReVisit_Select3_Name varchar(100) NOT NULL, -- 回访自定义选项3名称
    Cust_ReVisit_Select3_Memo text -- 回访自定义选项3备注
);

-- write: Cust_ReVisit_Select4 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select4 exist=Cust_ReVisit_Select4_ID,Cust_ReVisit_Select4_Name
CREATE TABLE Cust_ReVisit_Select4 ( -- 回访自定义选项4
    Cust_ReVisit_Select4_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项4编号
    Cust_ReVisit_Select4_Name varchar(100) NOT NULL, -- 回访自定义选项4名称
    Cust_ReVisit_Select4_Memo text -- 回访自定义选项4备注
);

-- write: Cust_ReVisit_Select5 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select5 exist=Cust_ReVisit_Select5_ID,Cust_ReVisit_Select5_Name
CREATE TABLE Cust_ReVisit_Select5 ( -- 回访自定义选项5
    Cust_ReVisit_Select5_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项5编号
    Cust_ReVisit_Select5_Name varchar(100) NOT NULL, -- 回访自定义选项5名称
    Cust_ReVisit_Select5_Memo text -- 回访自定义选项5备注
);

-- write: Cust_ReVisit_Select6 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select6 exist=Cust_ReVisit_Select6_ID,Cust_ReVisit_Select6_Name
CREATE TABLE Cust_ReVisit_Select6 ( -- 回访自定义选项6
    Cust_ReVisit_Select6_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项6编号
    Cust_ReVisit_Select6_Name varchar(100) NOT NULL, -- 回访自定义选项6名称
    Cust_ReVisit_Select6_Memo text -- 回访自定义选项6备注
);

-- write: Cust_ReVisit_Select7 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select7 exist=Cust_ReVisit_Select7_ID,Cust_ReVisit_Select7_Name
CREATE TABLE Cust_ReVisit_Select7 ( -- 回访自定义选项7
    Cust_ReVisit_Select7_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项7编号
    Cust_ReVisit_Select7_Name varchar(100) NOT NULL, -- 回访自定义选项7名称
    Cust_ReVisit_Select7_Memo text -- 回访自定义选项7备注
);

-- write: Cust_ReVisit_Select8 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select8 exist=Cust_ReVisit_Select8_ID,Cust_ReVisit_Select8_Name
CREATE TABLE Cust_ReVisit_Select8 ( -- 回访自定义选项8
    Cust_ReVisit_Select8_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项8编号
    Cust_ReVisit_Select8_Name varchar(100) NOT NULL, -- 回访自定义选项8名称
    Cust_ReVisit_Select8_Memo text -- 回访自定义选项8备注
);

-- write: Cust_ReVisit_Select9 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select9 exist=Cust_ReVisit_Select9_ID,Cust_ReVisit_Select9_Name
CREATE TABLE Cust_ReVisit_Select9 ( -- 回访自定义选项9
    Cust_ReVisit_Select9_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项9编号
    Cust_ReVisit_Select9_Name varchar(100) NOT NULL, -- 回访自定义选项9名称
    Cust_ReVisit_Select9_Memo text -- 回访自定义选项9备注
);

-- write: Cust_ReVisit_Select10 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select10 exist=Cust_ReVisit_Select10_ID,Cust_ReVisit_Select10_Name
CREATE TABLE Cust_ReVisit_Select10 ( -- 回访自定义选项10
    Cust_ReVisit_Select10_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项10编号
    Cust_ReVisit_Select10_Name varchar(100) NOT NULL, -- 回访自定义选项10名称
    Cust_ReVisit_Select10_Memo text -- 回访自定义选项10备注
);

-- write: Cust_ReVisit_Select11 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select11 exist=Cust_ReVisit_Select11_ID,Cust_ReVisit_Select11_Name
CREATE TABLE Cust_ReVisit_Select11 ( -- 回访自定义选项11
    Cust_ReVisit_Select11_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项11编号
    Cust_ReVisit_Select11_Name varchar(100) NOT NULL, -- 回访自定义选项11名称
    Cust_ReVisit_Select11_Memo text -- 回访自定义选项11备注
);

-- write: Cust_ReVisit_Select12 company right=rotBaseData match=*
-- lookup: Cust_ReVisit_Select12 exist=Cust_ReVisit_Select12_ID,Cust_ReVisit_Select12_Name
CREATE TABLE Cust_ReVisit_Select12 ( -- 回访自定义选项12
    Cust_ReVisit_Select12_ID varchar(50) NOT NULL PRIMARY KEY, -- 回访自定义选项12编号
    Cust_ReVisit_Select12_Name varchar(100) NOT NULL, -- 回访自定义选项12名称
    Cust_ReVisit_Select12_Memo text -- 回访自定义选项12备注
);

-- write: Competitor_Level company right=rotBaseData match=*
-- lookup: Competitor_Level exist=Competitor_Level_ID,Competitor_Level_Name
CREATE TABLE Competitor_Level ( -- 竞争对手级别
    Competitor_Level_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手级别编号
    Competitor_Level_Name varchar(100) NOT NULL, -- 竞争对手级别名称
    Competitor_Level_Memo text -- 竞争对手级别备注
);

-- write: Competitor_Agent_Ability company right=rotBaseData match=*
-- lookup: Competitor_Agent_Ability exist=Competitor_Agent_Ability_ID,Competitor_Agent_Ability_Name
CREATE TABLE Competitor_Agent_Ability ( -- 代理商能力
    Competitor_Agent_Ability_ID varchar(50) NOT NULL PRIMARY KEY, -- 代理商能力编号
    Competitor_Agent_Ability_Name varchar(100) NOT NULL, -- 代理商能力名称
    Competitor_Agent_Ability_Memo text -- 代理商能力备注
);

-- write: Competitor_Celebrity company right=rotBaseData match=*
-- lookup: Competitor_Celebrity exist=Competitor_Celebrity_ID,Competitor_Celebrity_Name
CREATE TABLE Competitor_Celebrity ( -- 知名度
    Competitor_Celebrity_ID varchar(50) NOT NULL PRIMARY KEY, -- 知名度编号
    Competitor_Celebrity_Name varchar(100) NOT NULL, -- 知名度名称
    Competitor_Celebrity_Memo text -- 知名度备注
);

-- write: Competitor_SelectCustom1 company right=rotBaseData match=*
-- lookup: Competitor_SelectCustom1 exist=Competitor_SelectCustom1_ID,Competitor_SelectCustom1_Name
CREATE TABLE Competitor_SelectCustom1 ( -- 竞争对手自定义选项1
    Competitor_SelectCustom1_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手自定义选项1编号
    Competitor_SelectCustom1_Name varchar(100) NOT NULL, -- 竞争对手自定义选项1名称
    Competitor_SelectCustom1_Memo text -- 竞争对手自定义选项1备注
);

-- write: Competitor_SelectCustom2 company right=rotBaseData match=*
-- lookup: Competitor_SelectCustom2 exist=Competitor_SelectCustom2_ID,Competitor_SelectCustom2_Name
CREATE TABLE Competitor_SelectCustom2 ( -- 竞争对手自定义选项2
    Competitor_SelectCustom2_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手自定义选项2编号
    Competitor_SelectCustom2_Name varchar(100) NOT NULL, -- 竞争对手自定义选项2名称
    Competitor_SelectCustom2_Memo text -- 竞争对手自定义选项2备注
);

-- write: Competitor_Kind company right=rotBaseData match=*
-- lookup: Competitor_Kind exist=Competitor_Kind_ID,Competitor_Kind_Name
CREATE TABLE Competitor_Kind ( -- 竞争对手类型
    Competitor_Kind_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争对手类型编号
    Competitor_Kind_Name varchar(100) NOT NULL, -- 竞争对手类型名称
    Competitor_Kind_Memo text -- 竞争对手类型备注
);

-- write: Competitor_Agent_Experience company right=rotBaseData match=*
-- lookup: Competitor_Agent_Experience exist=Competitor_Agent_ExperienceID,Competitor_Agent_ExperienceName
CREATE TABLE Competitor_Agent_Experience ( -- 代理商经验
    Competitor_Agent_ExperienceID varchar(50) NOT NULL PRIMARY KEY, -- 代理商经验编号
    Competitor_Agent_ExperienceName varchar(100) NOT NULL, -- 代理商经验名称
    Competitor_Agent_ExperienceMemo text -- 代理商经验备注
);

-- write: User_Func company right=rotBaseData match=*
-- lookup: User_Func exist=User_Func_ID,User_Func_Name
CREATE TABLE User_Func ( -- 职务
    User_Func_ID varchar(50) NOT NULL PRIMARY KEY, -- 职务编号
    User_Func_Name varchar(100) NOT NULL, -- 职务名称
    User_Func_Memo text -- 职务备注
);

-- write: Competitor_Force company right=rotBaseData match=*
-- lookup: Competitor_Force exist=Competitor_Force_ID,Competitor_Force_Name
CREATE TABLE Competitor_Force ( -- 竞争力
    Competitor_Force_ID varchar(50) NOT NULL PRIMARY KEY, -- 竞争力编号
    Competitor_Force_Name varchar(100) NOT NULL, -- 竞争力名称
    Competitor_Force_Memo text -- 竞争力备注
);

-- write: Plan_WorkPlan_Class company right=rotBaseData match=*
-- lookup: Plan_WorkPlan_Class exist=Plan_WorkPlan_Class_ID,Plan_WorkPlan_Class_Name
CREATE TABLE Plan_WorkPlan_Class ( -- 计划类别
    Plan_WorkPlan_Class_ID varchar(50) NOT NULL PRIMARY KEY, -- 计划类别编号
    Plan_WorkPlan_Class_Name varchar(100) NOT NULL, -- 计划类别名称
    Plan_WorkPlan_Class_Memo text -- 计划类别备注
);

-- write: Plan_WorkReport_Class company right=rotBaseData match=*
-- lookup: Plan_WorkReport_Class exist=Plan_WorkReport_Class_ID,Plan_WorkReport_Class_Name
CREATE TABLE Plan_WorkReport_Class ( -- 报告类别
    Plan_WorkReport_Class_ID varchar(50) NOT NULL PRIMARY KEY, -- 报告类别编号
    Plan_WorkReport_Class_Name varchar(100) NOT NULL, -- 报告类别名称
    Plan_WorkReport_Class_Memo text -- 报告类别备注
);

-- write: Base_Cust_Area company right=rotBaseData match=*
-- lookup: Base_Cust_Area exist=Base_Cust_Area_ID,Base_Cust_Area_Country,Base_Cust_Area_Province,Base_Cust_Area_City
CREATE TABLE Base_Cust_Area ( -- 地区
    Base_Cust_Area_ID varchar(50) NOT NULL PRIMARY KEY, -- 地区编号
    Base_Cust_Area_Country varchar(50) NOT NULL, -- 国家
    Base_Cust_Area_Province varchar(50) NOT NULL, -- 省区
    Base_Cust_Area_City varchar(50) NOT NULL, -- 城市
    Base_Cust_Area_Code varchar(20), -- 区号
    Base_Cust_Area_Memo text -- 地区备注
);

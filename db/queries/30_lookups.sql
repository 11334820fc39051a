-- Named queries of the lookup tables: key, name and memo, under the names
-- the base-data module's data sets carry.

-- name: pmx_Cust_Rate
select Base_Cust_Rate_ID, Base_Cust_Rate_Name, Base_Cust_Rate_Memo
from Base_Cust_Rate
@where
order by Base_Cust_Rate_Name

-- name: pmx_Cust_Type
select Base_Cust_Type_ID, Base_Cust_Type_Name, Base_Cust_Type_Memo
from Base_Cust_Type
@where
order by Base_Cust_Type_Name

-- name: pmx_Cust_Source
select Base_Cust_Source_ID, Base_Cust_Source_Name, Base_Cust_Source_Memo
from Base_Cust_Source
@where
order by Base_Cust_Source_Name

-- name: pmx_Cust_Habit
select Base_Cust_Habit_ID, Base_Cust_Habit_Name, Base_Cust_Habit_Memo
from Base_Cust_Habit
@where
order by Base_Cust_Habit_Name

-- name: pmx_Cust_Trade
select Base_Cust_Trade_ID, Base_Cust_Trade_Name, Base_Cust_Trade_Memo
from Base_Cust_Trade
@where
order by Base_Cust_Trade_Name

-- name: pmx_Cust_Credit
select Base_Cust_Credit_ID, Base_Cust_Credit_Name, Base_Cust_Credit_Memo
from Base_Cust_Credit
@where
order by Base_Cust_Credit_Name

-- name: pmx_Cust_Region
select Base_Cust_Region_ID, Base_Cust_Region_Name, Base_Cust_Region_Memo
from Base_Cust_Region
@where
order by Base_Cust_Region_Name

-- name: pmx_Base_Cust_Select1
select Base_Cust_Select1_ID, Base_Cust_Select1_Name, Base_Cust_Select1_Memo
from Base_Cust_Select1
@where
order by Base_Cust_Select1_Name

-- name: pmx_Base_Cust_Select2
select Base_Cust_Select2_ID, Base_Cust_Select2_Name, Base_Cust_Select2_Memo
from Base_Cust_Select2
@where
order by Base_Cust_Select2_Name

-- name: pmx_Base_Cust_Select3
select Base_Cust_Select3_ID, Base_Cust_Select3_Name, Base_Cust_Select3_Memo
from Base_Cust_Select3
@where
order by Base_Cust_Select3_Name

-- name: pmx_Base_Cust_Select4
select Base_Cust_Select4_ID, Base_Cust_Select4_Name, Base_Cust_Select4_Memo
from Base_Cust_Select4
@where
order by Base_Cust_Select4_Name

-- name: pmx_Base_Cust_Select5
select Base_Cust_Select5_ID, Base_Cust_Select5_Name, Base_Cust_Select5_Memo
from Base_Cust_Select5
@where
order by Base_Cust_Select5_Name

-- name: pmx_Base_Cust_Select6
select Base_Cust_Select6_ID, Base_Cust_Select6_Name, Base_Cust_Select6_Memo
from Base_Cust_Select6
@where
order by Base_Cust_Select6_Name

-- name: pmx_Cust_Fashion
select Cust_Fashion_ID, Cust_Fashion_Name, Cust_Fashion_Memo
from Cust_Fashion
@where
order by Cust_Fashion_Name

-- name: pmx_Cust_FashNature
select Cust_FashNature_ID, Cust_FashNature_Name, Cust_FashNature_Memo
from Cust_FashNature
@where
order by Cust_FashNature_Name

-- name: pmx_Cust_Keep_Select1
select Cust_Keep_Select1_ID, Cust_Keep_Select1_Name, Cust_Keep_Select1_Memo
from Cust_Keep_Select1
@where
order by Cust_Keep_Select1_Name

-- name: pmx_Cust_Keep_Select2
select Cust_Keep_Select2_ID, Cust_Keep_Select2_Name, Cust_Keep_Select2_Memo
from Cust_Keep_Select2
@where
order by Cust_Keep_Select2_Name

-- name: pmx_Cust_Bond_Man_SelectCustom1
select Cust_Bond_Man_SelectCustom1ID, Cust_Bond_Man_SelectCustom1Name, Cust_Bond_Man_SelectCustom1Memo
from Cust_Bond_Man_SelectCustom1
@where
order by Cust_Bond_Man_SelectCustom1Name

-- name: pmx_Cust_Bond_Man_SelectCustom2
select Cust_Bond_Man_SelectCustom2ID, Cust_Bond_Man_SelectCustom2Name, Cust_Bond_Man_SelectCustom2Memo
from Cust_Bond_Man_SelectCustom2
@where
order by Cust_Bond_Man_SelectCustom2Name

-- name: pmx_Sale_Return_Goods_Reason
select Sale_Return_Goods_Reason_ID, Sale_Return_Goods_Reason_Name, Sale_Return_Goods_Reason_Memo
from Sale_Return_Goods_Reason
@where
order by Sale_Return_Goods_Reason_Name

-- name: pmx_Cust_Service_State
select Cust_Service_State_ID, Cust_Service_State_Name, Cust_Service_State_Memo
from Cust_Service_State
@where
order by Cust_Service_State_Name

-- name: pmx_Cust_Service_Class
select Cust_Service_Class_ID, Cust_Service_Class_Name, Cust_Service_Class_Memo
from Cust_Service_Class
@where
order by Cust_Service_Class_Name

-- name: pmx_Cust_Service_Source
select Cust_Service_Source_ID, Cust_Service_Source_Name, Cust_Service_Source_Memo
from Cust_Service_Source
@where
order by Cust_Service_Source_Name

-- name: pmx_Cust_Service_Select1
select Cust_Service_Select1_ID, Cust_Service_Select1_Name, Cust_Service_Select1_Memo
from Cust_Service_Select1
@where
order by Cust_Service_Select1_Name

-- name: pmx_Cust_Service_Select2
select Cust_Service_Select2_ID, Cust_Service_Select2_Name, Cust_Service_Select2_Memo
from Cust_Service_Select2
@where
order by Cust_Service_Select2_Name

-- name: pmx_Cust_StopReason
select Cust_StopReason_ID, Cust_StopReason_Name, Cust_StopReason_Memo
from Cust_StopReason
@where
order by Cust_StopReason_Name

-- name: pmx_Cust_SaleWren_Rate
select Cust_SaleWren_Rate_ID, Cust_SaleWren_Rate_Name, Cust_SaleWren_Rate_Memo
from Cust_SaleWren_Rate
@where
order by Cust_SaleWren_Rate_Name

-- name: pmx_Cust_SaleWren_Select
select Cust_SaleWren_Select_ID, Cust_SaleWren_Select_Name, Cust_SaleWren_Select_Memo
from Cust_SaleWren_Select
@where
order by Cust_SaleWren_Select_Name

-- name: pmx_Cust_SaleWren_State
select Cust_SaleWren_State_ID, Cust_SaleWren_State_Name, Cust_SaleWren_State_Memo
from Cust_SaleWren_State
@where
order by Cust_SaleWren_State_Name

-- name: pmx_Cust_Expenses_Type
select Cust_Expenses_Type_ID, Cust_Expenses_Type_Name, Cust_Expenses_Type_Memo
from Cust_Expenses_Type
@where
order by Cust_Expenses_Type_Name

-- name: pmx_Cust_Contract_Type
select Cust_Contract_Type_ID, Cust_Contract_Type_Name, Cust_Contract_Type_Memo
from Cust_Contract_Type
@where
order by Cust_Contract_Type_Name

-- name: pmx_Cust_Contract_SelectCustom1
select Cust_Contract_SelectCustom1ID, Cust_Contract_SelectCustom1Name, Cust_Contract_SelectCustom1Memo
from Cust_Contract_SelectCustom1
@where
order by Cust_Contract_SelectCustom1Name

-- name: pmx_Cust_Contract_SelectCustom2
select Cust_Contract_SelectCustom2ID, Cust_Contract_SelectCustom2Name, Cust_Contract_SelectCustom2Memo
from Cust_Contract_SelectCustom2
@where
order by Cust_Contract_SelectCustom2Name

-- name: pmx_Cust_ReVisit_Type
select Cust_ReVisit_Type_ID, Cust_ReVisit_Type_Name, Cust_ReVisit_Type_Memo
from Cust_ReVisit_Type
@where
order by Cust_ReVisit_Type_Name

-- name: pmx_Cust_ReVisit_Select1
select Cust_ReVisit_Select1_ID, Cust_ReVisit_Select1_Name, Cust_ReVisit_Select1_Memo
from Cust_ReVisit_Select1
@where
order by Cust_ReVisit_Select1_Name

-- name: pmx_Cust_ReVisit_Select2
select Cust_ReVisit_Select2_ID, Cust_ReVisit_Select2_Name, Cust_ReVisit_Select2_Memo
from Cust_ReVisit_Select2
@where
order by Cust_ReVisit_Select2_Name

-- name: pmx_Cust_ReVisit_Select3
select Cust_ReVisit_Select3_ID, Cust_ReVisit_Select3_Name, Cust_ReVisit_Select3_Memo
from Cust_ReVisit_Select3
@where
order by Cust_ReVisit_Select3_Name

-- name: pmx_Cust_ReVisit_Select4
select Cust_ReVisit_Select4_ID, Cust_ReVisit_Select4_Name, Cust_ReVisit_Select4_Memo
from Cust_ReVisit_Select4
@where
order by Cust_ReVisit_Select4_Name

-- name: pmx_Cust_ReVisit_Select5
select Cust_ReVisit_Select5_ID, Cust_ReVisit_Select5_Name, Cust_ReVisit_Select5_Memo
from Cust_ReVisit_Select5
@where
order by Cust_ReVisit_Select5_Name

-- name: pmx_Cust_ReVisit_Select6
select Cust_ReVisit_Select6_ID, Cust_ReVisit_Select6_Name, Cust_ReVisit_Select6_Memo
from Cust_ReVisit_Select6
@where
order by Cust_ReVisit_Select6_Name

-- name: pmx_Cust_ReVisit_Select7
select Cust_ReVisit_Select7_ID, Cust_ReVisit_Select7_Name, Cust_ReVisit_Select7_Memo
from Cust_ReVisit_Select7
@where
order by Cust_ReVisit_Select7_Name

-- name: pmx_Cust_ReVisit_Select8
select Cust_ReVisit_Select8_ID, Cust_ReVisit_Select8_Name, Cust_ReVisit_Select8_Memo
from Cust_ReVisit_Select8
@where
order by Cust_ReVisit_Select8_Name

-- name: pmx_Cust_ReVisit_Select9
select Cust_ReVisit_Select9_ID, Cust_ReVisit_Select9_Name, Cust_ReVisit_Select9_Memo
from Cust_ReVisit_Select9
@where
order by Cust_ReVisit_Select9_Name

-- name: pmx_Cust_ReVisit_Select10
select Cust_ReVisit_Select10_ID, Cust_ReVisit_Select10_Name, Cust_ReVisit_Select10_Memo
from Cust_ReVisit_Select10
@where
order by Cust_ReVisit_Select10_Name

-- name: pmx_Cust_ReVisit_Select11
select Cust_ReVisit_Select11_ID, Cust_ReVisit_Select11_Name, Cust_ReVisit_Select11_Memo
from Cust_ReVisit_Select11
@where
order by Cust_ReVisit_Select11_Name

-- name: pmx_Cust_ReVisit_Select12
select Cust_ReVisit_Select12_ID, Cust_ReVisit_Select12_Name, Cust_ReVisit_Select12_Memo
from Cust_ReVisit_Select12
@where
order by Cust_ReVisit_Select12_Name

-- name: pmx_Competitor_Level
select Competitor_Level_ID, Competitor_Level_Name, Competitor_Level_Memo
from Competitor_Level
@where
order by Competitor_Level_Name

-- name: pmx_Competitor_Agent_Ability
select Competitor_Agent_Ability_ID, Competitor_Agent_Ability_Name, Competitor_Agent_Ability_Memo
from Competitor_Agent_Ability
@where
order by Competitor_Agent_Ability_Name

-- name: pmx_Competitor_Celebrity
select Competitor_Celebrity_ID, Competitor_Celebrity_Name, Competitor_Celebrity_Memo
from Competitor_Celebrity
@where
order by Competitor_Celebrity_Name

-- name: pmx_Competitor_SelectCustom1
select Competitor_SelectCustom1_ID, Competitor_SelectCustom1_Name, Competitor_SelectCustom1_Memo
from Competitor_SelectCustom1
@where
order by Competitor_SelectCustom1_Name

-- name: pmx_Competitor_SelectCustom2
select Competitor_SelectCustom2_ID, Competitor_SelectCustom2_Name, Competitor_SelectCustom2_Memo
from Competitor_SelectCustom2
@where
order by Competitor_SelectCustom2_Name

-- name: pmx_Competitor_Kind
select Competitor_Kind_ID, Competitor_Kind_Name, Competitor_Kind_Memo
from Competitor_Kind
@where
order by Competitor_Kind_Name

-- name: pmx_Competitor_Agent_Experience
select Competitor_Agent_ExperienceID, Competitor_Agent_ExperienceName, Competitor_Agent_ExperienceMemo
from Competitor_Agent_Experience
@where
order by Competitor_Agent_ExperienceName

-- name: pmx_User_Func
select User_Func_ID, User_Func_Name, User_Func_Memo
from User_Func
@where
order by User_Func_Name

-- name: pmx_Competitor_Force
select Competitor_Force_ID, Competitor_Force_Name, Competitor_Force_Memo
from Competitor_Force
@where
order by Competitor_Force_Name

-- name: pmx_Plan_WorkPlan_Class
select Plan_WorkPlan_Class_ID, Plan_WorkPlan_Class_Name, Plan_WorkPlan_Class_Memo
from Plan_WorkPlan_Class
@where
order by Plan_WorkPlan_Class_Name

-- name: pmx_Plan_WorkReport_Class
select Plan_WorkReport_Class_ID, Plan_WorkReport_Class_Name, Plan_WorkReport_Class_Memo
from Plan_WorkReport_Class
@where
order by Plan_WorkReport_Class_Name

-- name: pmx_Cust_Area
select Base_Cust_Area_ID, Base_Cust_Area_Country, Base_Cust_Area_Province, Base_Cust_Area_City,
       Base_Cust_Area_Code, Base_Cust_Area_Memo
from Base_Cust_Area
@where
order by Base_Cust_Area_Country, Base_Cust_Area_Province, Base_Cust_Area_City

-- The countries of the area table.
-- name: pmx_SelectCountry
select distinct Base_Cust_Area_Country
from Base_Cust_Area
@where
order by Base_Cust_Area_Country

-- The provinces of a country (condition Base_Cust_Area_Country).
-- name: pmx_SelectProvince
select distinct Base_Cust_Area_Province
from Base_Cust_Area
@where
order by Base_Cust_Area_Province

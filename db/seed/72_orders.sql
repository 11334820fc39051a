-- The ways money is received and paid.

INSERT INTO Sale_Gathering_Mode (Sale_Gathering_Mode_ID, Sale_Gathering_Mode_Name) VALUES
    ('{{id:Sale_Gathering_Mode/现金}}', '现金'),
    ('{{id:Sale_Gathering_Mode/支票}}', '支票'),
    ('{{id:Sale_Gathering_Mode/银行转帐}}', '银行转帐'),
    ('{{id:Sale_Gathering_Mode/汇票}}', '汇票');

INSERT INTO Stock_Gathering_Mode (Stock_Gathering_Mode_ID, Stock_Gathering_Mode_Name) VALUES
    ('{{id:Stock_Gathering_Mode/现金}}', '现金'),
    ('{{id:Stock_Gathering_Mode/支票}}', '支票'),
    ('{{id:Stock_Gathering_Mode/银行转帐}}', '银行转帐'),
    ('{{id:Stock_Gathering_Mode/汇票}}', '汇票');

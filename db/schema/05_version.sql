-- The versions of the schema this database has been brought to: one row per version
-- (the fingerprint of the schema and seed sources), written by the installer and by
-- every upgrade. No client writes it.

-- write: DB_Version readonly
CREATE TABLE DB_Version ( -- 数据库版本
    DB_Version_ID varchar(64) NOT NULL PRIMARY KEY, -- 版本
    DB_Version_Time varchar(19) -- 升级时间
);

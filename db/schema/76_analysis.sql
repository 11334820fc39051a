-- Indexes the customer analyses lean on. The follow-up analysis asks for the first and
-- the last contact date of every counted customer; with the date beside the customer key
-- each is one step in the index.
CREATE INDEX Cust_Keep_Cust_Date ON Cust_Keep (Cust_ID, Cust_Keep_TrackDate);

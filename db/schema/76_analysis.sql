-- Indexes the customer analyses lean on. The follow-up analysis asks for the first and
-- the last contact date and the number of contacts of every counted customer; with the
-- date and the key beside the customer key each is answered from the index alone.
CREATE INDEX Cust_Keep_Cust_Date ON Cust_Keep (Cust_ID, Cust_Keep_TrackDate, Cust_Keep_ID);

/* Brings a database made by an older installation up to date with the
   tables several desks rely on and the columns added since.
   scripts/upgrade-db.sh runs this file with isql; the program runs the same
   file when it connects with the right to change the database. Running it
   again changes nothing. Each statement ends with ^, and COMMIT ends a
   transaction. The tables and columns are made exactly as db/schema.sql
   makes them for a new database. */
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  /* Operations (aditivos): their key refuses a number another desk stored. */
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OPERACOES')) THEN
    EXECUTE STATEMENT 'CREATE TABLE OPERACOES (
      CODIGO_CEDENTE INTEGER NOT NULL,
      NO_ADITIVO     INTEGER NOT NULL,
      DATA_GRAVACAO  TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
      ADVALOREM      DOUBLE PRECISION,
      ISS            DOUBLE PRECISION,
      IOF            DOUBLE PRECISION,
      IOF_AD         DOUBLE PRECISION,
      DESP_OPE       DOUBLE PRECISION,
      DESP_SER       DOUBLE PRECISION,
      POR_TITULO     VARCHAR(1),
      CONSTRAINT PK_OPERACOES PRIMARY KEY (CODIGO_CEDENTE, NO_ADITIVO)
    )';
  /* The debtors' documents being registered: a desk registering a debtor
     holds its document's row until it commits. */
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'GUARDA_DOCUMENTOS')) THEN
    EXECUTE STATEMENT 'CREATE TABLE GUARDA_DOCUMENTOS (
      CGC VARCHAR(18) NOT NULL,
      CONSTRAINT PK_GUARDA_DOCUMENTOS PRIMARY KEY (CGC)
    )';
END^
COMMIT^

/* The balance a settlement took (MOVIMENTO_GERAL.SALDO_BAIXADO), which its
   undo brings back. Titles settled before it existed keep it null. */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'MOVIMENTO_GERAL' AND RDB$FIELD_NAME = 'SALDO_BAIXADO')) THEN
    EXECUTE STATEMENT 'ALTER TABLE MOVIMENTO_GERAL ADD SALDO_BAIXADO DOUBLE PRECISION';
END^
COMMIT^

/* The operations already stored, registered without rates (their documents
   keep using the rates on the window). */
INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO, DATA_GRAVACAO)
  SELECT DISTINCT M.CODIGO_CEDENTE, M.NO_ADITIVO, CAST(NULL AS TIMESTAMP)
  FROM MOVIMENTO_GERAL M
  WHERE M.CODIGO_CEDENTE IS NOT NULL AND M.NO_ADITIVO IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM OPERACOES O
                    WHERE O.CODIGO_CEDENTE = M.CODIGO_CEDENTE AND O.NO_ADITIVO = M.NO_ADITIVO)^
COMMIT^

SET TERM ; ^

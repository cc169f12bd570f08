/* Brings a database made by an older installation up to date with what
   several desks rely on and the columns added since. scripts/upgrade-db.sh
   runs this file with isql; the program runs the same file at start when the
   database is not up to date and the user may change it. Each step can be run again and changes
   nothing once done, so an upgrade stopped at any moment (a program killed,
   a machine switched off) is finished by the next run. Each statement ends
   with ^, and COMMIT ends a transaction. The tables and indexes are made
   exactly as db/schema.sql makes them for a new database. */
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
  /* The steps of this upgrade a database has been through. */
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ATUALIZACOES')) THEN
  BEGIN
    EXECUTE STATEMENT 'CREATE TABLE ATUALIZACOES (
      ETAPA            VARCHAR(40) NOT NULL,
      DATA_ATUALIZACAO TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
      CONSTRAINT PK_ATUALIZACOES PRIMARY KEY (ETAPA)
    )';
    EXECUTE STATEMENT 'GRANT SELECT ON ATUALIZACOES TO PUBLIC';
  END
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

/* A debtor's document is looked up by its digits, whatever punctuation was
   stored with it. */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_SACADOS_CGC_DIGITOS')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_SACADOS_CGC_DIGITOS ON SACADOS
  COMPUTED BY (REPLACE(REPLACE(REPLACE(REPLACE(CGC, ''.'', ''''), ''-'', ''''), ''/'', ''''), '' '', ''''))';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_SACADOS_CPF_DIGITOS')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_SACADOS_CPF_DIGITOS ON SACADOS
  COMPUTED BY (REPLACE(REPLACE(REPLACE(REPLACE(CPF, ''.'', ''''), ''-'', ''''), ''/'', ''''), '' '', ''''))';
END^
COMMIT^

/* The operations stored without a row in OPERACOES (before the table
   existed, or by a program that does not know it) registered without rates
   (their documents keep using the rates on the window), and the step marked
   done in the same transaction: until it commits, the next start runs it
   again. */
INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO, DATA_GRAVACAO)
  SELECT DISTINCT M.CODIGO_CEDENTE, M.NO_ADITIVO, CAST(NULL AS TIMESTAMP)
  FROM MOVIMENTO_GERAL M
  WHERE M.CODIGO_CEDENTE IS NOT NULL AND M.NO_ADITIVO IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM OPERACOES O
                    WHERE O.CODIGO_CEDENTE = M.CODIGO_CEDENTE AND O.NO_ADITIVO = M.NO_ADITIVO)^
UPDATE OR INSERT INTO ATUALIZACOES (ETAPA, DATA_ATUALIZACAO) VALUES ('OPERACOES REGISTRADAS', CURRENT_TIMESTAMP)
  MATCHING (ETAPA)^
COMMIT^

SET TERM ; ^

/* ---------------------------------------------------------------------- */
/* Script generated with: Quintor for Databases v4.1.3                    */
/* Target DBMS:           Test SQL 1                                      */
/* Project file:          shop.qpr                                        */
/* Project name:          Shop                                            */
/* Author:                R. Tester                                       */
/* Script type:           Database creation script                        */
/* Created on:            2026-01-02 03:04                                */
/* ---------------------------------------------------------------------- */


SET NAMES {UTF8};

/* ---------------------------------------------------------------------- */
/* Domains                                                                */
/* ---------------------------------------------------------------------- */

CREATE DOMAIN "D_CODE" AS VARCHAR(20) CHECK (VALUE IN ('A', 'B'));

/* ---------------------------------------------------------------------- */
/* Sequences                                                              */
/* ---------------------------------------------------------------------- */

CREATE SEQUENCE "GEN_ORDERS" START WITH 1 INCREMENT BY 5;

/* ---------------------------------------------------------------------- */
/* Tables                                                                 */
/* ---------------------------------------------------------------------- */

/* ---------------------------------------------------------------------- */
/* Add table "CUSTOMER"                                                   */
/* ---------------------------------------------------------------------- */

CREATE TABLE "CUSTOMER" (
"CUST_ID" INTEGER NOT NULL,"NAME" VARCHAR(40) NOT NULL,"CODE" "D_CODE",
  CONSTRAINT "PK_CUSTOMER" PRIMARY KEY ("CUST_ID")
);

COMMENT ON TABLE "CUSTOMER" IS 'Who orders';

COMMENT ON COLUMN "CUSTOMER"."NAME" IS 'The customer''s name';

/* ---------------------------------------------------------------------- */
/* Add table "ORDERS"                                                     */
/* ---------------------------------------------------------------------- */

CREATE TABLE "ORDERS" (
"ORDER_ID" INTEGER NOT NULL,"QTY" DECIMAL(10,2) CHECK (QTY > 0),"STATUS" CHAR(1) DEFAULT 'N' NOT NULL,"NOTE" VARCHAR(200),"CUST_ID" INTEGER,
  CONSTRAINT "PK_ORDERS" PRIMARY KEY ("ORDER_ID"),
  CONSTRAINT "TC_QTY" CHECK (QTY < 1000),CONSTRAINT "TU_NOTE" UNIQUE ("NOTE")
);

CREATE INDEX "IDX_STATUS" ON "ORDERS" ("STATUS");

/* ---------------------------------------------------------------------- */
/* Foreign key constraints                                                */
/* ---------------------------------------------------------------------- */

ALTER TABLE "ORDERS" ADD CONSTRAINT "FK_ORDERS_CUSTOMER" FOREIGN KEY ("CUST_ID") REFERENCES "CUSTOMER" ("CUST_ID") ON DELETE CASCADE;

/* ---------------------------------------------------------------------- */
/* Views                                                                  */
/* ---------------------------------------------------------------------- */

CREATE VIEW "V_OPEN" AS
SELECT * FROM ORDERS WHERE STATUS = 'N';

/* ---------------------------------------------------------------------- */
/* Procedures                                                             */
/* ---------------------------------------------------------------------- */

CREATE PROCEDURE "P_CLOSE" AS BEGIN END;

/* ---------------------------------------------------------------------- */
/* Triggers                                                               */
/* ---------------------------------------------------------------------- */

CREATE TRIGGER "TRG_NOTE" FOR "ORDERS"
AFTER INSERT AS BEGIN END;

COMMIT;
-- done

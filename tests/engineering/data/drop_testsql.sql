/* ---------------------------------------------------------------------- */
/* Script generated with: Quintor for Databases v4.1.3                    */
/* Target DBMS:           Test SQL 1                                      */
/* Project file:          shop.qpr                                        */
/* Project name:          Shop                                            */
/* Author:                R. Tester                                       */
/* Script type:           Database drop script                            */
/* Created on:            2026-01-02 03:04                                */
/* ---------------------------------------------------------------------- */


/* ---------------------------------------------------------------------- */
/* Drop triggers                                                          */
/* ---------------------------------------------------------------------- */

DROP TRIGGER "TRG_NOTE";

/* ---------------------------------------------------------------------- */
/* Drop procedures                                                        */
/* ---------------------------------------------------------------------- */

DROP PROCEDURE "P_CLOSE";

/* ---------------------------------------------------------------------- */
/* Drop views                                                             */
/* ---------------------------------------------------------------------- */

DROP VIEW "V_OPEN";

/* ---------------------------------------------------------------------- */
/* Drop sequences                                                         */
/* ---------------------------------------------------------------------- */

DROP SEQUENCE "GEN_ORDERS";

/* ---------------------------------------------------------------------- */
/* Drop foreign key constraints                                           */
/* ---------------------------------------------------------------------- */

ALTER TABLE "ORDERS" DROP CONSTRAINT "FK_ORDERS_CUSTOMER";

/* ---------------------------------------------------------------------- */
/* Drop table "CUSTOMER"                                                  */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "CUSTOMER" ALTER COLUMN "CUST_ID" DROP NOT NULL;

ALTER TABLE "CUSTOMER" ALTER COLUMN "NAME" DROP NOT NULL;

ALTER TABLE "CUSTOMER" DROP CONSTRAINT "PK_CUSTOMER";

/* Drop table */

DROP TABLE "CUSTOMER";

/* ---------------------------------------------------------------------- */
/* Drop table "ORDERS"                                                    */
/* ---------------------------------------------------------------------- */

/* Drop constraints */

ALTER TABLE "ORDERS" ALTER COLUMN "ORDER_ID" DROP NOT NULL;

ALTER TABLE "ORDERS" ALTER COLUMN "STATUS" DROP NOT NULL;

ALTER TABLE "ORDERS" ALTER COLUMN "STATUS" DROP DEFAULT;

ALTER TABLE "ORDERS" DROP CONSTRAINT "PK_ORDERS";

ALTER TABLE "ORDERS" DROP CONSTRAINT "TC_QTY";

ALTER TABLE "ORDERS" DROP CONSTRAINT "TU_NOTE";

/* Drop indexes */

DROP INDEX "IDX_STATUS";

/* Drop table */

DROP TABLE "ORDERS";

/* ---------------------------------------------------------------------- */
/* Drop domains                                                           */
/* ---------------------------------------------------------------------- */

DROP DOMAIN "D_CODE";

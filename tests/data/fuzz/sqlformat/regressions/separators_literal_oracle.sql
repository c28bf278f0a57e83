 FSELECT 'abc d e' AS "xy" /* cd */ FROM T

 5SELECT 'abd e' AS "xy" /* cd */ d */  e' FROM T

select * from t where -- note
 a > 1
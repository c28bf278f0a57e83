select * from t -- a notewhere t.a > 1 -- another
and t.b = 1 -- last
and t.c = 2
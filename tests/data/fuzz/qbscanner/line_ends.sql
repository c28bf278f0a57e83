select a
from t
where a = 1order by a	desc;select x.*
    from t x -- c
where 1.5
= x.b -- d
/* e
 f g */ and x.c = 'p
qr'

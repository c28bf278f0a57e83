 5SELECT 1 -- don't
FROM T WHERE A = 'a	b'

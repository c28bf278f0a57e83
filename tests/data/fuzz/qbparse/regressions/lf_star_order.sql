select x.*
    from t x order by x.a
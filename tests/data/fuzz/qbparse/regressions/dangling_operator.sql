select x1*
    from t x order by 8.a
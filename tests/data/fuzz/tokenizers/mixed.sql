select 'a''b', "Q""x", 1.5e3, x'41', q'[z]' -- c
/* d */ from t where a <> :p
select t.a -- note
from t joit u on u.a = t.a where t.b = 1
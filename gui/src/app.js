// The page's entry script. The boot decides between the waiting, retirement,
// wizard and dashboard screens; until it runs, the start-up card stays.

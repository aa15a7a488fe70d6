# qos_entities(TARGET SCHEMA...) is provided by the entity generator.

#include "DataService.h"

DataService::~DataService() = default;
